#pragma once
// The product's fixed application login, as both programs know it: Dunvale
// creates it (its script batches take the password for "@PWD@"), Fennoch
// fills the password in when its user field names the login.
namespace product {

// The login's fixed password.
inline constexpr char16_t kApplicationPassword[] = u"58140736";

}  // namespace product

// The texts of VB's error numbers that the value model raises.
#include "variant.h"

namespace automation {

// Maps each error number the value model raises to VB's text for it. Any number not listed gets
// the generic application-defined text, so a number never comes back without text.
QString vbErrorText(int32_t number)
{
    switch (number) {
    case errc::Overflow: return QStringLiteral("Overflow");
    case errc::TypeMismatch: return QStringLiteral("Type mismatch");
    case errc::InvalidUseOfNull: return QStringLiteral("Invalid use of Null");
    case errc::InvalidProcedureCall: return QStringLiteral("Invalid procedure call or argument");
    case errc::ObjectRequired: return QStringLiteral("Object required");
    case errc::ObjectNotSet: return QStringLiteral("Object variable or With block variable not set");
    case errc::SubscriptOutOfRange: return QStringLiteral("Subscript out of range");
    case errc::FileNotFound: return QStringLiteral("File not found");
    case errc::PathFileAccessError: return QStringLiteral("Path/File access error");
    case errc::InvalidFileFormat: return QStringLiteral("Invalid file format");
    case errc::ResourceNotFound: return QStringLiteral("Resource not found");
    case errc::InvalidPicture: return QStringLiteral("Invalid picture");
    case errc::SetNotPermitted: return QStringLiteral("Set not permitted");
    case errc::CantCreateObject: return QStringLiteral("ActiveX component can't create object");
    case errc::MemberNotFound: return QStringLiteral("Object doesn't support this property or method");
    case errc::WrongArguments: return QStringLiteral("Wrong number of arguments or invalid property assignment");
    case errc::NoConnection: return QStringLiteral("The object does not offer this event interface");
    default: return QStringLiteral("Application-defined or object-defined error");
    }
}

// Returns the error rather than throwing it, so callers write `throw vbError(...)`, and the number
// and its text always travel together.
RuntimeError vbError(int32_t number)
{
    return RuntimeError(number, vbErrorText(number));
}

}  // namespace automation

#pragma once
// The kinds of database object the installation counts: one counter label
// each on the wizard window (LblNTab, LblNView, LblNSp, LblNUser,
// lblNVincoli), one picture each beside it, raised by the batches that create
// an object of the kind.
namespace dunvale {

enum class ObjectCounter { Tables, Views, StoredProcedures, Users, Constraints };

inline constexpr ObjectCounter kObjectCounters[] = {ObjectCounter::Tables, ObjectCounter::Views,
                                                    ObjectCounter::StoredProcedures, ObjectCounter::Users,
                                                    ObjectCounter::Constraints};

}  // namespace dunvale

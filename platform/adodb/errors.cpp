/*
 * Builds the RuntimeErrors the ADODB layer raises, each tagged with the source "ADODB". adoError
 * maps an error number to ADO's fixed text and appends an optional detail. featureNotAvailable
 * always uses the not-supported number, with the feature's name placed inside its own sentence.
 */
#include "errors.h"

namespace adodb {

using namespace automation;

RuntimeError adoError(int32_t number, const QString& detail)
{
    QString text;
    // A number with no case here keeps its own number but gets the generic "not allowed in this
    // context" text.
    switch (number) {
    case errc::ObjectClosed: text = QStringLiteral("Operation is not allowed when the object is closed."); break;
    case errc::ObjectOpen: text = QStringLiteral("Operation is not allowed when the object is open."); break;
    case errc::ProviderNotFound:
        text = QStringLiteral("Provider cannot be found. It may not be properly installed.");
        break;
    case errc::NoCurrentRecord:
        text = QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. "
                              "Requested operation requires a current record.");
        break;
    case errc::ItemNotFound:
        text = QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal.");
        break;
    case errc::NotSupported:
        text = QStringLiteral("Current Recordset does not support updating. This may be a limitation of the "
                              "provider, or of the selected locktype.");
        break;
    case adoerr::InvalidArgument:
        text = QStringLiteral("Arguments are of the wrong type, are out of acceptable range, or are in conflict "
                              "with one another.");
        break;
    case errc::TypeConversion:
        text = QStringLiteral("Multiple-step operation generated errors. Check each status value.");
        break;
    case adoerr::CantFetchBackward: text = QStringLiteral("Rowset does not support fetching backward."); break;
    default: text = QStringLiteral("Operation is not allowed in this context."); break;
    }
    // The detail follows after one space: adoError(errc::ItemNotFound, "Name") gives the item
    // text, then " Name". An empty detail adds nothing, not even the space.
    if (!detail.isEmpty())
        text += QLatin1Char(' ') + detail;
    return RuntimeError(number, text, QStringLiteral("ADODB"));
}

RuntimeError featureNotAvailable(const QString& feature)
{
    // QString::arg puts the feature into %1. For example, "bookmarks" gives "Current Recordset
    // does not support bookmarks. This may be ...".
    return RuntimeError(errc::NotSupported,
                        QStringLiteral("Current Recordset does not support %1. This may be a limitation of the "
                                       "provider or of the selected cursor type.")
                            .arg(feature),
                        QStringLiteral("ADODB"));
}

}  // namespace adodb

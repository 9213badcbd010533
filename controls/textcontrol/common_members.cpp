/*
 * Builds the member list that both text controls append to their dispatch interface: a reader and
 * a writer for each shared property. Every identifier comes from the caller's SharedMemberIds
 * except Font, which uses automation::dispid::Font in both libraries. The type names and help
 * strings are made once as locals, so a property's reader and writer carry the same text. Font
 * gets a put-by-reference writer instead of a value put; TextControlBase binds it with
 * InvokeKind::PutRef to match.
 */
#include "common_members.h"

namespace textcontrol {

using namespace automation;

// Both libraries insert this vector after their own leading members, so reordering entries here
// reorders both interfaces at once.
std::vector<MemberInfo> commonMembers(const SharedMemberIds& ids)
{
    const QString boolean = QStringLiteral("Boolean");
    const QString integer = QStringLiteral("Integer");
    const QString string = QStringLiteral("String");
    const QString colour = QStringLiteral("OLE_COLOR");
    const QString font = QStringLiteral("Font");

    // Only BackColor, Font, Enabled and MultiLine carry help text; MaxLength and the selection
    // members have none.
    const QString backColorHelp =
        QStringLiteral("Returns/sets the background color used to display text and graphics in an object.");
    const QString fontHelp = QStringLiteral("Returns a Font object.");
    const QString enabledHelp =
        QStringLiteral("Returns/sets a value that determines whether an object can respond to user-generated events.");
    const QString multiLineHelp =
        QStringLiteral("Returns/sets a value that determines whether a control can accept multiple lines of text.");

    return {
        propertyGet(QStringLiteral("MaxLength"), ids.maxLength, integer),
        propertyPut(QStringLiteral("MaxLength"), ids.maxLength, integer, byVal(QStringLiteral("New_MaxLength"), integer)),
        propertyGet(QStringLiteral("SelStart"), ids.selStart, integer),
        propertyPut(QStringLiteral("SelStart"), ids.selStart, integer, byVal(QStringLiteral("New_SelStart"), integer)),
        propertyGet(QStringLiteral("SelLength"), ids.selLength, integer),
        propertyPut(QStringLiteral("SelLength"), ids.selLength, integer, byVal(QStringLiteral("New_SelLength"), integer)),
        propertyGet(QStringLiteral("SelText"), ids.selText, string),
        propertyPut(QStringLiteral("SelText"), ids.selText, string, byVal(QStringLiteral("New_SelText"), string)),
        propertyGet(QStringLiteral("BackColor"), ids.backColor, colour).help(backColorHelp),
        propertyPut(QStringLiteral("BackColor"), ids.backColor, colour, byVal(QStringLiteral("New_BackColor"), colour))
            .help(backColorHelp),
        propertyGet(QStringLiteral("Font"), dispid::Font, font).help(fontHelp),
        propertyPutRef(QStringLiteral("Font"), dispid::Font, font, byVal(QStringLiteral("New_Font"), font)).help(fontHelp),
        propertyGet(QStringLiteral("Enabled"), ids.enabled, boolean).help(enabledHelp),
        propertyPut(QStringLiteral("Enabled"), ids.enabled, boolean, byVal(QStringLiteral("New_Enabled"), boolean))
            .help(enabledHelp),
        propertyGet(QStringLiteral("MultiLine"), ids.multiLine, boolean).help(multiLineHelp),
        propertyPut(QStringLiteral("MultiLine"), ids.multiLine, boolean, byVal(QStringLiteral("New_MultiLine"), boolean))
            .help(multiLineHelp),
    };
}

}  // namespace textcontrol

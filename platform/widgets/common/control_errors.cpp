/*
 * Builds the run-time error raised by the common controls from its number, pairing each known
 * number with its message text.
 */
#include "widgets/common/control_errors.h"

namespace widgets {

automation::RuntimeError controlError(int32_t number)
{
    QString text;
    switch (number) {
    case kInvalidPropertyValue: text = QStringLiteral("Invalid property value"); break;
    case kInvalidPropertyArrayIndex: text = QStringLiteral("Invalid property array index"); break;
    case kPropertyReadOnly: text = QStringLiteral("Property is read-only"); break;
    case kElementNotFound: text = QStringLiteral("Element not found"); break;
    case kKeyNotUnique: text = QStringLiteral("Key is not unique in collection"); break;
    case kIndexOutOfBounds: text = QStringLiteral("Index out of bounds"); break;
    // Any number without its own text gets the generic application-defined message, but it keeps
    // the number it was given.
    default: text = QStringLiteral("Application-defined or object-defined error"); break;
    }
    return automation::RuntimeError(number, text);
}

}  // namespace widgets

/*
 * Picks a circled character by offset: 20 gives U+2473.
 */
#include "constants/kit/numbering.h"

namespace veltaro {

QString circledNumber(int number)
{
    if (number >= 1 && number <= 20)
        return QString(QChar(0x2460 + number - 1));
    return QString::number(number);
}

} // namespace veltaro

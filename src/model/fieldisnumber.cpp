/*
 * Plain getters and setters keeping a column's numeric flag and decimal count exactly as given,
 * unchecked.
 */
#include "model/fieldisnumber.h"

bool FieldIsNumber::getIsNumber() const
{
    return isNumber;
}

void FieldIsNumber::setIsNumber(bool value)
{
    isNumber = value;
}

int FieldIsNumber::getDecimalLength() const
{
    return decimalLength;
}

void FieldIsNumber::setDecimalLength(int value)
{
    decimalLength = value;
}

#ifndef FIELDISNUMBER_H
#define FIELDISNUMBER_H


// Number format of one CSV column: numeric or not, and the decimal places used
// when the column is summed, aligned and exported.
class FieldIsNumber
{
public:
    bool getIsNumber() const;
    void setIsNumber(bool value);
    int getDecimalLength() const;
    void setDecimalLength(int value);

private:
    bool isNumber = false;
    int decimalLength = 0;
};

#endif // FIELDISNUMBER_H

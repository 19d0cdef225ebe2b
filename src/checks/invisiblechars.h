#ifndef INVISIBLECHARS_H
#define INVISIBLECHARS_H

#include <QString>
#include <QStringList>

#include <functional>

// Search of the main table's cells for characters a cell does not show, page by
// page through the whole file. Values are decoded again from the stored records.
namespace InvisibleChars
{
enum Mode {
    // Zero-width and other invisible format characters only.
    InvisibleOnly = 0,
    // Those, plus the ASCII control characters, the blank and DEL.
    WithAscii = 1
};

// True for a UTF-16 code unit of the invisible set: U+000C, U+2011, U+2000-U+200F,
// U+2028-U+202F, U+205F-U+2064 and U+2066-U+206F. U+00A0, U+3000, U+FEFF and
// U+2065 are not in it.
bool isInvisible(QChar c);

// True when the text holds a character of the mode's set.
bool contains(const QString &text, int mode);

// First value from firstColumn towards the end (downwards) or the start (upwards)
// that holds a character of the mode's set; -1 when none. Only the columns that
// both the record and the table have are tested.
int findInRow(const QStringList &values, int columnCount, int firstColumn, bool downwards, int mode);

struct Start
{
    bool downwards = true;
    int mode = InvisibleOnly;
    int page = 1;
    int row = 0;     // table row of the current cell
    int column = 0;  // table column of the current cell
    int pageCount = 1;
    int pageRowSize = 1;
    int columnCount = 0;
};

struct Hooks
{
    // Decoded values of an absolute record index (empty: the record is passed over).
    std::function<QStringList(qint64 record)> decode;
    // Rows of the page shown now.
    std::function<int()> rowsOnPage;
    // Shows another page (the next one downwards, the previous one upwards).
    std::function<void(int page)> changePage;
    // Called after a row with values and without a hit whose table row is a
    // multiple of 100, with its absolute record index; false stops the search.
    std::function<bool(qint64 record)> progress;
};

struct Result
{
    enum Status { Found, NotFound, Stopped };
    Status status = NotFound;
    int page = 1;        // page shown when the walk ended
    int row = 0;         // Found: the cell; NotFound: the last row walked
    int column = 0;      // Found: the cell; NotFound downwards: last column tested
                         // in the last row that had values
    bool leftStartPage = false;
};

Result run(const Start &start, const Hooks &hooks);
} // namespace InvisibleChars

#endif // INVISIBLECHARS_H

#ifndef PLAINTEXT_H
#define PLAINTEXT_H

#include <QString>

// Texts that come from data files (file names, lines, values, or rule values
// that equal them) are shown as plain text. Labels and message boxes are set to
// Qt::PlainText; a tooltip has no such switch, so one that merely looks like
// markup is escaped here and every other text is kept exactly as it is.
QString plainToolTip(const QString &text);

#endif // PLAINTEXT_H

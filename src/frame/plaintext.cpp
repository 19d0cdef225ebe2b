/*
 * Escapes a tooltip only when Qt::mightBeRichText takes it for markup.
 */
#include "frame/plaintext.h"

#include <QTextDocument>

QString plainToolTip(const QString &text)
{
    if (Qt::mightBeRichText(text))
        return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
    return text;
}

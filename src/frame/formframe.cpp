/*
 * Sets up a form's window through chained calls: each method applies one property to the held
 * window at once and returns the same FormFrame, so later calls override earlier ones in the order
 * written. The frame keeps only the window pointer and owns nothing.
 */
#include "frame/formframe.h"

#include <QFont>
#include <QIcon>
#include <QString>
#include <QWidget>

FormFrame::FormFrame(QWidget *window, const char *objectName) : window(window)
{
    window->setObjectName(QString::fromLatin1(objectName));
}

FormFrame &FormFrame::size(int width, int height)
{
    window->resize(width, height);
    return *this;
}

FormFrame &FormFrame::minimum(int width, int height)
{
    window->setMinimumSize(width, height);
    return *this;
}

FormFrame &FormFrame::maximum(int width, int height)
{
    window->setMaximumSize(width, height);
    return *this;
}

// Sets minimum and maximum to this size, so a later minimum or maximum call loosens it again.
FormFrame &FormFrame::fixed(int width, int height)
{
    window->setFixedSize(width, height);
    return *this;
}

FormFrame &FormFrame::expanding()
{
    window->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return *this;
}

FormFrame &FormFrame::icon()
{
    window->setWindowIcon(QIcon(QStringLiteral(":/res/icon.ico")));
    return *this;
}

FormFrame &FormFrame::title(const char *title)
{
    window->setWindowTitle(QString::fromUtf8(title));
    return *this;
}

FormFrame &FormFrame::flags(Qt::WindowFlags flags)
{
    window->setWindowFlags(flags);
    return *this;
}

FormFrame &FormFrame::fontFamily(const char *family)
{
    // Changing only the family of a copy of the window's font keeps its size and other attributes.
    QFont font = window->font();
    font.setFamily(QString::fromUtf8(family));
    window->setFont(font);
    return *this;
}

#ifndef FORMFRAME_H
#define FORMFRAME_H

#include <QRect>
#include <QString>
#include <QWidget>

// The frame every hand-written form starts with: the window's object name,
// its first size, its size limits, the program icon, its title and its flags.
// Each call sets one thing on the window at once, in the order written, so a
// form reads as one line:
//     FormFrame(dialog, "DialogMagnify").size(800, 420).minimum(400, 280).title("...");
class FormFrame
{
public:
    FormFrame(QWidget *window, const char *objectName);

    FormFrame &size(int width, int height);    // the first size (resize)
    FormFrame &minimum(int width, int height);
    FormFrame &maximum(int width, int height);
    FormFrame &fixed(int width, int height);   // minimum = maximum = size
    FormFrame &expanding();                    // grows both ways in a layout
    FormFrame &icon();                         // the program's icon
    FormFrame &title(const char *title);       // UTF-8
    FormFrame &flags(Qt::WindowFlags flags);
    FormFrame &fontFamily(const char *family); // the window's font in another family

private:
    QWidget *window;
};

// A child of `parent` named `name`, placed at a fixed place.
template <typename W>
W *newChild(QWidget *parent, const char *name, int x, int y, int w, int h)
{
    auto *widget = new W(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(QRect(x, y, w, h));
    return widget;
}

#endif // FORMFRAME_H

/*
 * Shows one text in a read-only, resizable dialog at a chosen font size, with buttons that enlarge
 * or shrink it. The constructor builds the form, connects the buttons through their object names,
 * and then renders the text as HTML. Each zoom click changes fontSize and renders the text again.
 */
#include "view/dialogmagnify.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "frame/formframe.h"
#include "model/utils.h"

// The dialog's widgets, built in code. Each widget is created with the dialog as its parent, and
// the struct only keeps pointers to them.
struct DialogMagnifyForm
{
    QVBoxLayout *verticalLayout_3 = nullptr;
    QTextEdit *textEdit = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QPushButton *pushButton_ZoomIn = nullptr;
    QPushButton *pushButton_ZoomOut = nullptr;

    void setupUi(QDialog *dialog)
    {
        FormFrame(dialog, "DialogMagnify").size(800, 420).minimum(400, 280).title("Dialog");
        verticalLayout_3 = new QVBoxLayout(dialog);
        verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
        verticalLayout_3->setSpacing(3);
        verticalLayout_3->setContentsMargins(4, 4, 4, 4);
        textEdit = new QTextEdit(dialog);
        textEdit->setObjectName(QStringLiteral("textEdit"));
        textEdit->setReadOnly(true);
        textEdit->setFocusPolicy(Qt::ClickFocus);
        textEdit->setToolTip(QString());
        verticalLayout_3->addWidget(textEdit);
        horizontalLayout = new QHBoxLayout();
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(5);
        pushButton_ZoomIn = new QPushButton(QStringLiteral("放大"), dialog);
        // The object names matter, because connectSlotsByName finds each button's clicked signal
        // through them.
        pushButton_ZoomIn->setObjectName(QStringLiteral("pushButton_ZoomIn"));
        pushButton_ZoomIn->setFocusPolicy(Qt::NoFocus);
        pushButton_ZoomOut = new QPushButton(QStringLiteral("缩小"), dialog);
        pushButton_ZoomOut->setObjectName(QStringLiteral("pushButton_ZoomOut"));
        pushButton_ZoomOut->setFocusPolicy(Qt::NoFocus);
        horizontalLayout->addWidget(pushButton_ZoomIn);
        horizontalLayout->addWidget(pushButton_ZoomOut);
        verticalLayout_3->addLayout(horizontalLayout);
    }
};

DialogMagnify::DialogMagnify(QString text, QWidget *parent)
    : QDialog(parent), ui(new DialogMagnifyForm), text(std::move(text))
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    Utils::setDefaultWindowFonts(this, false);
    // This must follow setupUi, since the named buttons have to exist before the on_..._clicked
    // slots can be connected to them.
    QMetaObject::connectSlotsByName(this);
    initStr();
}

DialogMagnify::~DialogMagnify()
{
    // Only the form struct is owned here; its widgets are children of the dialog.
    delete ui;
}

QTextEdit *DialogMagnify::textEdit() const
{
    return ui->textEdit;
}

// Example: "a<b" at size 16 gives a div with font-size:16px that holds a&lt;b.
QString DialogMagnify::htmlFor(const QString &value, int size)
{
    // toHtmlEscaped writes &, <, > and " as entities; pre-wrap keeps runs of
    // blanks and leading or trailing blanks visible, as they are in the data.
    return QStringLiteral("<div style=\"font-size:%1px;white-space:pre-wrap;\">").arg(size) + value.toHtmlEscaped()
           + QStringLiteral("</div>");
}

void DialogMagnify::initStr()
{
    ui->textEdit->setHtml(htmlFor(text, fontSize));
}

void DialogMagnify::on_pushButton_ZoomIn_clicked()
{
    // From 200, one more click reaches 204, after which zooming in stops.
    if (fontSize <= 200) {
        fontSize += 4;
        initStr();
    }
}

void DialogMagnify::on_pushButton_ZoomOut_clicked()
{
    // From 20, one click reaches 16, the smallest size that zooming out leaves.
    if (fontSize >= 20) {
        fontSize -= 4;
        initStr();
    }
}

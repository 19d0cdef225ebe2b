/*
 * Lays out the header/footer editor in code and moves rows between its tables and the caller. The
 * constructor fills two three-column tables and leaves only column 1 editable. On "确定" the texts
 * of column 1 are collected row by row, the dialog closes, and the signal carries both lists.
 * Cancelling only closes, so the caller's lines stay as they were.
 */
#include "editing/dialogeditheaderfooter.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QTableWidget>
#include <QVBoxLayout>

#include "frame/formframe.h"
#include "model/utils.h"

class Ui_DialogEditHeaderFooter
{
public:
    QLabel *label = nullptr;
    QTableWidget *tableWidget = nullptr;
    QLabel *label_2 = nullptr;
    QTableWidget *tableWidget_2 = nullptr;
    QPushButton *pushButton = nullptr;
    QPushButton *pushButton_2 = nullptr;

    void setupUi(QDialog *dialog)
    {
        FormFrame(dialog, "DialogEditHeaderFooter").size(720, 480).minimum(300, 180)
            .title("编辑/查看文件头文件尾").flags(Qt::Dialog | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);

        auto *layout = new QVBoxLayout(dialog);
        label = new QLabel(QStringLiteral("文件头"), dialog);
        label->setObjectName(QStringLiteral("label"));
        tableWidget = newTable(dialog, "tableWidget");
        label_2 = new QLabel(QStringLiteral("文件尾"), dialog);
        label_2->setObjectName(QStringLiteral("label_2"));
        tableWidget_2 = newTable(dialog, "tableWidget_2");
        layout->addWidget(label);
        layout->addWidget(tableWidget, 5);
        layout->addWidget(label_2);
        layout->addWidget(tableWidget_2, 2);

        auto *buttons = new QHBoxLayout();
        buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        pushButton = newButton(dialog, "pushButton", QStringLiteral("确定"));
        pushButton_2 = newButton(dialog, "pushButton_2", QStringLiteral("取消"));
        buttons->addWidget(pushButton);
        buttons->addWidget(pushButton_2);
        layout->addLayout(buttons);

        // Hooks on_pushButton_clicked and on_pushButton_2_clicked to the buttons by their object
        // names, so the names set in newButton must stay as they are.
        QMetaObject::connectSlotsByName(dialog);
    }

private:
    static QTableWidget *newTable(QDialog *dialog, const char *name)
    {
        auto *table = new QTableWidget(dialog);
        table->setObjectName(QString::fromLatin1(name));
        table->setColumnCount(3);
        table->setHorizontalHeaderLabels({QStringLiteral("文件中行号"), QStringLiteral("数据内容"),
                                          QStringLiteral("数据说明")});
        table->setAlternatingRowColors(true);
        table->setSelectionBehavior(QAbstractItemView::SelectItems);
        // Any trigger opens an editor, but fillTable clears the editable flag outside the text
        // column, so only that column opens.
        table->setEditTriggers(QAbstractItemView::AllEditTriggers);
        table->verticalHeader()->setDefaultSectionSize(22);
        table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        // Set after the stretch mode so the line-number column keeps its fixed width of 90 while
        // the others share the rest.
        table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
        table->setColumnWidth(0, 90);
        return table;
    }

    static QPushButton *newButton(QDialog *dialog, const char *name, const QString &text)
    {
        auto *button = new QPushButton(text, dialog);
        button->setObjectName(QString::fromLatin1(name));
        button->setMinimumSize(120, 25);
        button->setMaximumHeight(25);
        // Not auto-default, so Enter while editing a cell presses no button.
        button->setAutoDefault(false);
        return button;
    }
};

namespace
{
// One row per handed row; the line number and the meaning cannot be edited.
void fillTable(QTableWidget *table, const QList<QStringList> &rows)
{
    table->setRowCount(rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < 3; ++c) {
            // value(c) gives an empty string for a row shorter than three entries, so short rows
            // fill with blank cells.
            auto *item = new QTableWidgetItem(rows.at(r).value(c));
            if (c != 1)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            table->setItem(r, c, item);
        }
        table->setRowHeight(r, 22);
    }
}

QStringList texts(const QTableWidget *table)
{
    QStringList lines;
    for (int r = 0; r < table->rowCount(); ++r) {
        const QTableWidgetItem *item = table->item(r, 1);
        // A missing item counts as an empty line, keeping the list at one entry per row.
        lines << (item ? item->text() : QString());
    }
    return lines;
}
} // namespace

DialogEditHeaderFooter::DialogEditHeaderFooter(QList<QStringList> header, QList<QStringList> footer, QWidget *parent)
    : QDialog(parent), ui(new Ui_DialogEditHeaderFooter)
{
    ui->setupUi(this);
    headerTable = ui->tableWidget;
    footerTable = ui->tableWidget_2;
    fillTable(headerTable, header);
    fillTable(footerTable, footer);
    Utils::setDefaultWindowFonts(this, false);
}

DialogEditHeaderFooter::~DialogEditHeaderFooter()
{
    delete ui;
}

void DialogEditHeaderFooter::on_pushButton_clicked()
{
    // A cell still open in its editor counts with what it shows.
    headerTable->setCurrentItem(nullptr);
    footerTable->setCurrentItem(nullptr);
    const QStringList header = texts(headerTable);
    const QStringList footer = texts(footerTable);
    // The texts are taken before close() so they are read while the window still stands; the
    // signal follows the close.
    close();
    emit sendNewHeaderAndFooter(header, footer);
}

void DialogEditHeaderFooter::on_pushButton_2_clicked()
{
    // Sends nothing, so the caller keeps its header and footer lines.
    close();
}

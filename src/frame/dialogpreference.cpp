/*
 * Builds the "首选项" form in code, loads the caller's int and font settings maps into it and writes
 * every change back to those maps at once. setupUi places two group boxes of choosers, a check box
 * and font pickers at fixed positions, then joins the on_* slots by object name. The constructor
 * then fits the rows to the font size and shows the stored values. Because the slots are joined
 * before the stored values are set, setting a control also stores its value again. The two buttons
 * only record saveFlag and close; the maps already hold the edits.
 */
#include "frame/dialogpreference.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "frame/formfit.h"
#include "frame/formframe.h"
#include "model/utils.h"

namespace {

// Every chooser is 24 pixels high, gets its entries at once and takes no keyboard focus.
QComboBox *newChooser(QWidget *parent, const char *name, int x, int y, int w, const QStringList &entries)
{
    auto *box = newChild<QComboBox>(parent, name, x, y, w, 24);
    box->addItems(entries);
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

// Captions start in a fixed 200 by 20 box; the row fit in the constructor may move or widen them
// later.
QLabel *newCaption(QWidget *parent, const char *name, int x, int y, const QString &text)
{
    auto *label = newChild<QLabel>(parent, name, x, y, 200, 20);
    label->setText(text);
    return label;
}

} // namespace

void Ui_DialogPreference::setupUi(QDialog *dialog)
{
    FormFrame(dialog, "DialogPreference").size(870, 410).minimum(870, 410).maximum(870, 410).title("首选项");

    groupBox = newChild<QGroupBox>(dialog, "groupBox", 10, 10, 850, 150);
    groupBox->setTitle(QStringLiteral("内存数据动态压缩"));
    comboBox = newChooser(groupBox, "comboBox", 10, 63, 120,
                          {QStringLiteral("禁用数据压缩"), QStringLiteral("自适应压缩"), QStringLiteral("轻度压缩"),
                           QStringLiteral("中度压缩"), QStringLiteral("高度压缩")});
    // The explanation wraps in the group's width to the right of the chooser, so the row fit can
    // narrow it to make room for a wider chooser.
    label = newChild<QLabel>(groupBox, "label", 140, 20, 700, 120);
    QFont explanationFont;
    explanationFont.setFamily(QStringLiteral("Microsoft YaHei"));
    explanationFont.setPointSize(10);
    label->setFont(explanationFont);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setText(QStringLiteral(
        "当加载超大的数据文件时,程序通常会占用比较多的内存,在这里可以设置程序读取文件时执行动态内存压缩的等级,"
        "压缩等级越高,打开同样的文件本程序占用的内存可能越低(视文件可压缩程度),同时压缩等级越高,文件读取速度越慢,"
        "为了加快文件读取速度,默认禁用压缩,当需要打开超大文件时请启用,动态压缩并不会改变原始文件,"
        "本功能仅仅是保障可以读取超大数据文件的一种手段,开启或者关闭压缩功能会重载当前打开的文件"));

    groupBox_2 = newChild<QGroupBox>(dialog, "groupBox_2", 10, 170, 850, 180);
    groupBox_2->setTitle(QStringLiteral("其他"));

    // First column: view mode and drop mode.
    label_2 = newCaption(groupBox_2, "label_2", 10, 30, QStringLiteral("默认视图模式"));
    comboBox_2 = newChooser(groupBox_2, "comboBox_2", 10, 55, 200,
                            {QStringLiteral("标准视图"), QStringLiteral("精简视图")});
    comboBox_2->setToolTip(QStringLiteral("<html><head/><body><p>在这里选择程序打开时默认的视图模式</p></body></html>"));
    label_3 = newCaption(groupBox_2, "label_3", 10, 95, QStringLiteral("拖拽打开文件多实例"));
    comboBox_3 = newChooser(groupBox_2, "comboBox_3", 10, 120, 200,
                            {QStringLiteral("始终使用当前实例打开文件"), QStringLiteral("使用新实例打开新不同文件"),
                             QStringLiteral("始终使用新实例打开新文件")});
    comboBox_3->setToolTip(QStringLiteral("<html><head/><body><p>拖放文件到程序界面时,在当前实例打开新的文件还是新建一个实例打开<br/></p></body></html>"));

    // Second column: page size and the required-field check.
    label_4 = newCaption(groupBox_2, "label_4", 225, 30, QStringLiteral("超大文件分页每页行数"));
    comboBox_4 = newChooser(groupBox_2, "comboBox_4", 225, 55, 200,
                            {QStringLiteral("10万行"), QStringLiteral("20万行"), QStringLiteral("50万行"),
                             QStringLiteral("100万行"), QStringLiteral("200万行(占用内存较大)")});
    comboBox_4->setToolTip(QStringLiteral(
        "<html><head/><body><p>针对大文件的分页每页行数,选择10万行每页,则记录数低于10万时不分页</p>"
        "<p>每页能承载的最大行数和你的电脑内存有关,内存较低时建议配置10万行每页</p><p><br/></p></body></html>"));
    checkBox = newChild<QCheckBox>(groupBox_2, "checkBox", 225, 120, 200, 24);
    checkBox->setText(QStringLiteral("开启必填检测"));
    checkBox->setFocusPolicy(Qt::NoFocus);

    // Third column: interface font and rare-character font.
    label_5 = newCaption(groupBox_2, "label_5", 440, 30, QStringLiteral("全局字体"));
    fontComboBox_2 = newChild<QFontComboBox>(groupBox_2, "fontComboBox_2", 440, 55, 200, 24);
    fontComboBox_2->setFocusPolicy(Qt::NoFocus);
    fontComboBox_2->setToolTip(QStringLiteral(
        "<html><head/><body><p>如非必要，无需配置该选项，此处选择的字体会作用于整个软件界面</p>"
        "<p>在未配置的情况下，Windows默认使用“微软雅黑”字体，macOS默认使用“萍方”字体，Linux默认使用“文泉驿正黑”字体</p>"
        "</body></html>"));
    label_6 = newCaption(groupBox_2, "label_6", 440, 95, QStringLiteral("生僻字补充字体"));
    fontComboBox = newChild<QFontComboBox>(groupBox_2, "fontComboBox", 440, 120, 200, 24);
    fontComboBox->setFocusPolicy(Qt::NoFocus);
    fontComboBox->setToolTip(QStringLiteral(
        "<html><head/><body><p>如果设置全局字体后生僻字显示异常,可以安装字体到操作系统后在这里选择一个补充字体</p>"
        "<p>请注意1：如果你选择的字体没有生僻字字形，则生僻字依然可能显示为方块或者不显示该字符</p>"
        "<p>请注意2：默认情况下只有全局字体不包含的字才会调用该字体显示，如需全局配置使用某字体，请设置全局字体<br/></p>"
        "</body></html>"));

    // Fourth column: font size.
    label_7 = newCaption(groupBox_2, "label_7", 655, 30, QStringLiteral("字体大小"));
    comboBox_5 = newChooser(groupBox_2, "comboBox_5", 655, 55, 180,
                            {QStringLiteral("标准字号"), QStringLiteral("较大字号"), QStringLiteral("更大字号")});

    pushButton = newChild<QPushButton>(dialog, "pushButton", 650, 365, 100, 30);
    pushButton->setText(QStringLiteral("应用设置"));
    pushButton_2 = newChild<QPushButton>(dialog, "pushButton_2", 760, 365, 100, 30);
    pushButton_2->setText(QStringLiteral("放弃修改"));

    // Joins the on_* slots through the object names given above, so renaming a control cuts off
    // its handler. The choosers already hold their entries here, so the first index they took is
    // never reported to the slots.
    QMetaObject::connectSlotsByName(dialog);
}

const QList<int> &DialogPreference::compressLevels()
{
    // Maps entry index to stored level: index 0 stores 0, 1 stores -1, 2 stores 1, 3 stores 5 and
    // 4 stores 9. The order must follow the chooser's entries.
    static const QList<int> levels{0, -1, 1, 5, 9};
    return levels;
}

DialogPreference::DialogPreference(QMap<QString, int> *intSettings, QMap<QString, QString> *fontSettings,
                                   QWidget *parent)
    : QDialog(parent), ui(new Ui_DialogPreference), intSettings(intSettings), fontSettings(fontSettings)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    Utils::setDefaultWindowFonts(this, false);
    // At a larger font the choosers widen to their entries; the explanation and
    // the columns beside them give the room.
    FormFit::fitRow({{ui->comboBox}, {ui->label}});
    // Four slots side by side: each column's captions and controls move and widen together, so a
    // column keeps its members aligned.
    FormFit::fitRow({{ui->label_2, ui->comboBox_2, ui->label_3, ui->comboBox_3},
                     {ui->label_4, ui->comboBox_4, ui->checkBox},
                     {ui->label_5, ui->fontComboBox_2, ui->label_6, ui->fontComboBox},
                     {ui->label_7, ui->comboBox_5}});

    // Each control shows the stored value; its change handler stores it again. A
    // value no entry stands for leaves the first entry shown and the map as it is.
    const int levelIndex = compressLevels().indexOf(intSettings->value(QStringLiteral("compresslevel")));
    if (levelIndex >= 0)
        ui->comboBox->setCurrentIndex(levelIndex);
    // Out-of-range values are skipped: a stored 2 for the two-entry view chooser leaves the first
    // entry shown.
    auto choose = [](QComboBox *box, int value) {
        if (value >= 0 && value < box->count())
            box->setCurrentIndex(value);
    };
    choose(ui->comboBox_2, intSettings->value(QStringLiteral("defaultviewmode")));
    choose(ui->comboBox_3, intSettings->value(QStringLiteral("defaultnewfilemode")));
    choose(ui->comboBox_4, intSettings->value(QStringLiteral("defaultpagesizetype")));
    choose(ui->comboBox_5, intSettings->value(QStringLiteral("standfontsize")));
    // Any value but 1 or 0 leaves the box as it was built, unchecked.
    const int check = intSettings->value(QStringLiteral("enablefieldcheck"));
    if (check == 1)
        ui->checkBox->setChecked(true);
    else if (check == 0)
        ui->checkBox->setChecked(false);

    // A family is chosen only when it is named and installed; otherwise the picker keeps the font
    // it started with and the map keeps its stored name.
    const QStringList families = QFontDatabase().families();
    const QString uiFont = fontSettings->value(QStringLiteral("firstuifont"));
    if (!uiFont.isEmpty() && families.contains(uiFont))
        ui->fontComboBox_2->setCurrentFont(QFont(uiFont));
    const QString rareFont = fontSettings->value(QStringLiteral("firstrarecharactersfont"));
    if (!rareFont.isEmpty() && families.contains(rareFont))
        ui->fontComboBox->setCurrentFont(QFont(rareFont));
}

DialogPreference::~DialogPreference()
{
    delete ui;
}

bool DialogPreference::getSaveFlag() const
{
    return saveFlag;
}

void DialogPreference::on_comboBox_currentIndexChanged(int index)
{
    // Guards against -1, which a chooser reports when it is emptied, and stores the level for the
    // entry rather than the index itself.
    if (index >= 0 && index < compressLevels().size())
        intSettings->insert(QStringLiteral("compresslevel"), compressLevels().at(index));
}

void DialogPreference::on_comboBox_2_currentIndexChanged(int index)
{
    // Stores the entry index itself; unlike the compression chooser, no table stands between index
    // and value.
    if (index >= 0)
        intSettings->insert(QStringLiteral("defaultviewmode"), index);
}

void DialogPreference::on_comboBox_3_currentIndexChanged(int index)
{
    if (index >= 0)
        intSettings->insert(QStringLiteral("defaultnewfilemode"), index);
}

void DialogPreference::on_comboBox_4_currentIndexChanged(int index)
{
    if (index >= 0)
        intSettings->insert(QStringLiteral("defaultpagesizetype"), index);
}

void DialogPreference::on_comboBox_5_currentIndexChanged(int index)
{
    if (index >= 0)
        intSettings->insert(QStringLiteral("standfontsize"), index);
}

void DialogPreference::on_checkBox_stateChanged(int state)
{
    // A partly checked state counts as 0; only the fully checked state stores 1.
    intSettings->insert(QStringLiteral("enablefieldcheck"), state == Qt::Checked ? 1 : 0);
}

void DialogPreference::on_fontComboBox_currentFontChanged(const QFont &font)
{
    // Stores the family name only, not its size or style.
    fontSettings->insert(QStringLiteral("firstrarecharactersfont"), font.family());
}

void DialogPreference::on_fontComboBox_2_currentFontChanged(const QFont &font)
{
    fontSettings->insert(QStringLiteral("firstuifont"), font.family());
}

void DialogPreference::on_pushButton_clicked()
{
    // Closing writes nothing; the caller reads the flag after the modal run returns.
    saveFlag = true;
    close();
}

void DialogPreference::on_pushButton_2_clicked()
{
    // Edits made before this click remain in the maps; only the flag differs from the other
    // button.
    saveFlag = false;
    close();
}

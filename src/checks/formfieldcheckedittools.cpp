/*
 * Main window for editing the required-field rules and primary-key fields of one config section at
 * a time, working on its own copies of the OFD, CSV and FIXED config lists. Three boxes choose the
 * kind, the file and the section. initCurrentItem then rereads that section's rule lines from the
 * config file and fills the field table and the rule table. Check mode edits one rule: its
 * condition groups and its required fields are each committed, then the whole rule. Primary mode
 * ticks key fields. Committed changes lock the boxes until they are written through RuleFile or
 * abandoned.
 */
#include "checks/formfieldcheckedittools.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSet>
#include <QSplitter>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <algorithm>

#include "checks/dialogedittext.h"
#include "checks/ruleediting.h"
#include "frame/dialogmytip.h"
#include "frame/formfit.h"
#include "frame/formframe.h"
#include "model/ruletext.h"
#include "model/utils.h"
#include "view/dialogshowtablerow.h"

// ---------------------------------------------------------------------------
// The form

namespace
{
QPushButton *newButton(QWidget *parent, QVBoxLayout *layout, const char *name, const QString &text,
                       const QString &toolTip = QString())
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setMaximumHeight(32);
    button->setMinimumHeight(28);
    if (!toolTip.isEmpty())
        button->setToolTip(toolTip);
    layout->addWidget(button);
    return button;
}

void addSeparator(QWidget *parent, QVBoxLayout *layout)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);
}

QString richText(const QString &text)
{
    // The text is escaped so it is never read as markup. The html wrapper makes a tooltip be shown
    // as rich text, which wraps long lines.
    return QStringLiteral("<html><head/><body><p>") + text.toHtmlEscaped() + QStringLiteral("</p></body></html>");
}

QTableWidget *newTable(QWidget *parent, const char *name)
{
    auto *table = new QTableWidget(parent);
    table->setObjectName(QString::fromLatin1(name));
    table->setAlternatingRowColors(true);
    // With a custom policy the table emits customContextMenuRequested, and the window's
    // on_<name>_customContextMenuRequested slots build the menus.
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    table->verticalHeader()->setDefaultSectionSize(22);
    return table;
}
} // namespace

void Ui_FormFieldCheckEditTools::setupUi(QMainWindow *window)
{
    FormFrame(window, "FormFieldCheckEditTools").size(1050, 560).minimum(860, 480).icon();

    centralwidget = new QWidget(window);
    centralwidget->setObjectName(QStringLiteral("centralwidget"));
    auto *centralLayout = new QHBoxLayout(centralwidget);
    centralLayout->setContentsMargins(5, 5, 5, 5);
    splitter = new QSplitter(Qt::Horizontal, centralwidget);
    splitter->setObjectName(QStringLiteral("splitter"));
    splitter->setChildrenCollapsible(true);
    centralLayout->addWidget(splitter);

    frameConfig = new QFrame(splitter);
    frameConfig->setObjectName(QStringLiteral("frameConfig"));
    frameConfig->setFrameShape(QFrame::StyledPanel);
    frameConfig->setMinimumWidth(450);
    auto *configLayout = new QVBoxLayout(frameConfig);
    auto *boxes = new QHBoxLayout();
    comboBox_1 = new QComboBox(frameConfig);
    comboBox_1->setObjectName(QStringLiteral("comboBox_1"));
    // These items are added before connectSlotsByName, so the index change they cause reaches no
    // slot.
    comboBox_1->addItems(
        {QStringLiteral("OFD/类OFD文件"), QStringLiteral("CSV分隔符文件"), QStringLiteral("FIXED字段定长文件")});
    comboBox_2 = new QComboBox(frameConfig);
    comboBox_2->setObjectName(QStringLiteral("comboBox_2"));
    boxes->addWidget(comboBox_1, 1);
    boxes->addWidget(comboBox_2, 2);
    configLayout->addLayout(boxes);
    comboBox_3 = new QComboBox(frameConfig);
    comboBox_3->setObjectName(QStringLiteral("comboBox_3"));
    configLayout->addWidget(comboBox_3);
    auto *search = new QHBoxLayout();
    searchLineEdit = new QLineEdit(frameConfig);
    searchLineEdit->setObjectName(QStringLiteral("searchLineEdit"));
    searchPushButton = new QPushButton(frameConfig);
    searchPushButton->setObjectName(QStringLiteral("searchPushButton"));
    searchPushButton->setText(QStringLiteral("搜索字段"));
    // Enter in the box searches as the button does.
    QObject::connect(searchLineEdit, &QLineEdit::returnPressed, searchPushButton, &QPushButton::click);
    search->addWidget(searchLineEdit, 1);
    search->addWidget(searchPushButton);
    configLayout->addLayout(search);
    tableWidgetFieldList = newTable(frameConfig, "tableWidgetFieldList");
    configLayout->addWidget(tableWidgetFieldList, 1);

    frameButton = new QFrame(splitter);
    frameButton->setObjectName(QStringLiteral("frameButton"));
    frameButton->setFrameShape(QFrame::StyledPanel);
    // The button column has a fixed width here; the constructor widens it to fit its texts when
    // the font is larger.
    frameButton->setFixedWidth(200);
    auto *buttons = new QVBoxLayout(frameButton);
    pushButton_PrimaryKey = newButton(frameButton, buttons, "pushButton_PrimaryKey", QStringLiteral("编辑主键字段列表"));
    addSeparator(frameButton, buttons);
    pushButton_ImportCon = newButton(frameButton, buttons, "pushButton_ImportCon", QStringLiteral("从外部导入条件"),
                                     QStringLiteral("导入形如“业务代码=01&客户类别=1”的条件列表"));
    pushButton_ImportField =
        newButton(frameButton, buttons, "pushButton_ImportField", QStringLiteral("从外部导入必填字段列表"),
                  QStringLiteral("导入形如“姓名,性别”使用英文逗号分割的字段列表"));
    addSeparator(frameButton, buttons);
    pushButton_summitCon = newButton(
        frameButton, buttons, "pushButton_summitCon", QStringLiteral("从编辑区提交到条件分组列表"),
        richText(QStringLiteral("将编辑区已填写的条件生成条件规则并提交，如编辑区没填写任何条件，则将生成一个适用于所有记录的规则")));
    pushButton_summitField =
        newButton(frameButton, buttons, "pushButton_summitField", QStringLiteral("从编辑区提交到必填字段列表"),
                  richText(QStringLiteral("将编辑区勾选的必填字段提交到必填字段列表")));
    addSeparator(frameButton, buttons);
    pushButton_abandonSummit =
        newButton(frameButton, buttons, "pushButton_abandonSummit", QStringLiteral("放弃当前编辑"));
    pushButton_Summit = newButton(frameButton, buttons, "pushButton_Summit", QStringLiteral("提交当前编辑"));
    addSeparator(frameButton, buttons);
    pushButton_AbandonWrite =
        newButton(frameButton, buttons, "pushButton_AbandonWrite", QStringLiteral("放弃写入到配置文件"));
    pushButton_WriteToFile = newButton(frameButton, buttons, "pushButton_WriteToFile", QStringLiteral("写入到配置文件"));
    buttons->addStretch(1);

    frameCheckList = new QFrame(splitter);
    frameCheckList->setObjectName(QStringLiteral("frameCheckList"));
    frameCheckList->setFrameShape(QFrame::StyledPanel);
    auto *lists = new QVBoxLayout(frameCheckList);
    tableWidgetCheckList = newTable(frameCheckList, "tableWidgetCheckList");
    tableWidgeConditionList = newTable(frameCheckList, "tableWidgeConditionList");
    textBrowserVisualizationConfig = new QTextBrowser(frameCheckList);
    textBrowserVisualizationConfig->setObjectName(QStringLiteral("textBrowserVisualizationConfig"));
    textBrowserVisualizationConfig->setToolTip(richText(QStringLiteral("这里是当前编辑的规则要求必填的字段清单...")));
    // The three lists share the height in the ratio 7:4:3.
    lists->addWidget(tableWidgetCheckList, 7);
    lists->addWidget(tableWidgeConditionList, 4);
    lists->addWidget(textBrowserVisualizationConfig, 3);

    splitter->addWidget(frameConfig);
    splitter->addWidget(frameButton);
    splitter->addWidget(frameCheckList);
    // Only the field panel and the list panel take extra width; the button column keeps its fixed
    // width.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(2, 1);

    window->setCentralWidget(centralwidget);
    menubar = new QMenuBar(window);
    menubar->setObjectName(QStringLiteral("menubar"));
    window->setMenuBar(menubar);
    statusbar = new QStatusBar(window);
    statusbar->setObjectName(QStringLiteral("statusbar"));
    window->setStatusBar(statusbar);

    // Connects every slot named on_<objectName>_<signal> to the matching child, so the object
    // names set above must stay exactly as spelled (tableWidgeConditionList included) or those
    // slots stop firing.
    QMetaObject::connectSlotsByName(window);
}

// ---------------------------------------------------------------------------
// The layouts of the three kinds, seen alike

namespace
{
// The values are the item order of comboBox_1, so a box index can be used as a kind directly.
enum Kind { OfdKind = 0, CsvKind = 1, FixedKind = 2 };

// Suffixes of the window title, chosen by updateTitle from the current edit state.
const QString kEditing = QStringLiteral("-规则编辑中");
const QString kModified = QStringLiteral("-有修改待写入配置文件");
const QString kNewRuleWaits = QStringLiteral("-有新增规则待编辑初始化");
// Placeholder texts of a rule row or condition group that has been added but not yet committed.
const QString kNewRuleRow = QStringLiteral("新增规则编辑中...");
const QString kNewGroupRow = QStringLiteral("新增条件编辑中...");

// What the editor needs of one layout section.
struct SectionView
{
    // Shown in comboBox_3 as the segment, "-", and the definition's description.
    QString label;
    // The segment as the definition gives it. Its first and last characters are cut off to get the
    // group name that RuleFile reads and writes.
    QString segment;
    // An unusable section shows `message` in the status bar, and its fields and rules are not
    // loaded.
    bool usable = false;
    QString message;
    // One entry per field of the layout, in field order, so list index = field-table row = field
    // index in rules.
    QStringList describes;
    QStringList names;
    // The rules and keys held in memory, used only when the config file cannot be read for this
    // section.
    QList<fieldcheckitem> rules;
    QList<unsigned int> primaryKeys;
    // The field count the loaders read the section's rules with.
    int ruleFieldCount = 0;
};

QString describeOf(const OFDFileDefinition &d) { return d.getDescribe(); }
QString describeOf(const CsvFileDefinition &d) { return d.getFileDescribe(); }
QString describeOf(const FIXEDFileDefinition &d) { return d.getFileDescribe(); }
int ruleFieldCountOf(const OFDFileDefinition &d) { return d.getFieldCount(); }
int ruleFieldCountOf(const CsvFileDefinition &d) { return d.getFieldCount(); }
int ruleFieldCountOf(const FIXEDFileDefinition &d) { return d.getFieldCountMax(); }

template <typename Definition>
SectionView viewOf(const Definition &definition)
{
    SectionView view;
    view.segment = definition.getConfigSegment();
    // Example: a segment "[X]" with description "Y" is labelled "[X]-Y".
    view.label = view.segment + QLatin1Char('-') + describeOf(definition);
    view.usable = definition.getUseAble();
    view.message = definition.getMessage();
    const auto fields = definition.getFieldList();
    for (const auto &field : fields) {
        view.describes.append(field.getFieldDescribe());
        view.names.append(field.getFieldName());
    }
    view.rules = definition.getFieldcheckList();
    view.primaryKeys = definition.getPrimaryKeyFieldList();
    view.ruleFieldCount = ruleFieldCountOf(definition);
    return view;
}

template <typename Definition>
QStringList fileNamesIn(const QList<ConfigFile<Definition>> &list)
{
    QStringList names;
    for (const ConfigFile<Definition> &file : list)
        names.append(file.fileName);
    return names;
}

template <typename Definition>
QList<SectionView> sectionsIn(const QList<ConfigFile<Definition>> &list, int file)
{
    QList<SectionView> views;
    // A file index out of range, including -1 from an empty box, gives no sections.
    if (file < 0 || file >= list.size())
        return views;
    for (const Definition &definition : list.at(file).definitions)
        views.append(viewOf(definition));
    return views;
}

template <typename Definition>
void storeRules(QList<ConfigFile<Definition>> &list, int file, int section, const QList<fieldcheckitem> &rules,
                const QList<unsigned int> &keys)
{
    // Out-of-range indexes leave the lists untouched.
    if (file < 0 || file >= list.size() || section < 0 || section >= list.at(file).definitions.size())
        return;
    Definition &definition = list[file].definitions[section];
    definition.setFieldcheckItemList(rules);
    definition.setPrimaryKeyFieldList(keys);
}

// A kind outside the three, such as -1 from an empty box, gives no names.
QStringList fileNamesOf(const FormFieldCheckEditTools &w, int kind)
{
    switch (kind) {
    case OfdKind:
        return fileNamesIn(w.ofdConfigList);
    case CsvKind:
        return fileNamesIn(w.csvConfigList);
    case FixedKind:
        return fileNamesIn(w.fixedConfigList);
    default:
        return QStringList();
    }
}

QList<SectionView> sectionsOf(const FormFieldCheckEditTools &w, int kind, int file)
{
    switch (kind) {
    case OfdKind:
        return sectionsIn(w.ofdConfigList, file);
    case CsvKind:
        return sectionsIn(w.csvConfigList, file);
    case FixedKind:
        return sectionsIn(w.fixedConfigList, file);
    default:
        return QList<SectionView>();
    }
}

QStringList labelsOf(const QList<SectionView> &sections)
{
    QStringList labels;
    for (const SectionView &section : sections)
        labels.append(section.label);
    return labels;
}

// Field names are compared against comma-split import lists and joined with commas in the
// required-field list, so any comma in a name is removed before it is shown.
QString withoutCommas(QString text)
{
    return text.remove(QLatin1Char(','));
}

// Texts of a rule row for a rule as it stands in the file.
QStringList storedRuleTexts(const RuleFile::WorkingRule &rule, const QStringList &describes)
{
    // An editable rule is described like any rule built in this window. A rule that is not
    // editable, or one that describeRules does not return as exactly one pair, shows its stored
    // key=value line with a notice that it is kept as it stands.
    if (rule.editable) {
        const int fields = describes.size();
        const QList<QStringList> pairs = RuleText::describeRules(
            {rule.rule}, fields, fields, [&describes](int index) { return describes.value(index); });
        if (pairs.size() == 1)
            return pairs.first();
    }
    return {QStringLiteral("原样保留的规则:") + rule.stored.key + QLatin1Char('=') + rule.stored.value,
            QStringLiteral("此规则无法在本工具中编辑(字段超出本配置的字段定义或规则无法解析),写入配置文件时原样保留")};
}
} // namespace

// ---------------------------------------------------------------------------
// Construction, filling and the boxes

FormFieldCheckEditTools::FormFieldCheckEditTools(QList<ConfigFile<OFDFileDefinition>> ofd,
                                                 QList<ConfigFile<CsvFileDefinition>> csv,
                                                 QList<ConfigFile<FIXEDFileDefinition>> fixed, QWidget *parent)
    : QMainWindow(parent), ui(new Ui_FormFieldCheckEditTools), ofdConfigList(ofd), csvConfigList(csv),
      fixedConfigList(fixed)
{
    // The ready flags tested by the index-changed slots are set only after this filling. That
    // keeps the slots from running while the boxes are first filled.
    ui->setupUi(this);
    setWindowTitle(baseTitle);
    Utils::setDefaultWindowFonts(this, false);
    // At a larger font the buttons' column grows with their texts.
    FormFit::fitFixedWidthPanel(ui->frameButton);
    ui->textBrowserVisualizationConfig->setReadOnly(true);
    setUpTables();

    ui->comboBox_2->addItems(fileNamesOf(*this, OfdKind));
    const QList<SectionView> sections = sectionsOf(*this, OfdKind, 0);
    if (!sections.isEmpty()) {
        ui->comboBox_3->addItems(labelsOf(sections));
        // Kind 0, file 0, section 0 is shown at once, since no box signal is handled yet.
        initCurrentItem(OfdKind, 0, 0);
    }
    fileComboReady = true;
    segmentComboReady = true;

    buildMenus();
    // Edit, import and write controls stay disabled until an edit mode is entered.
    for (QWidget *widget : std::initializer_list<QWidget *>{
             ui->pushButton_ImportField, ui->pushButton_ImportCon, ui->pushButton_summitField,
             ui->pushButton_summitCon, ui->pushButton_abandonSummit, ui->pushButton_Summit,
             ui->pushButton_AbandonWrite, ui->pushButton_WriteToFile, ui->tableWidgeConditionList,
             ui->textBrowserVisualizationConfig})
        widget->setEnabled(false);
}

FormFieldCheckEditTools::~FormFieldCheckEditTools()
{
    delete ui;
}

void FormFieldCheckEditTools::setUpTables()
{
    // Columns 0 and 1 hold the names and are read-only, column 2 holds the condition value, and
    // columns 3 (required) and 4 (key) hold check-box cell widgets.
    QTableWidget *fields = ui->tableWidgetFieldList;
    fields->setColumnCount(5);
    fields->setHorizontalHeaderLabels({QStringLiteral("字段中文名"), QStringLiteral("字段英文名"),
                                       QStringLiteral("条件值"), QStringLiteral("必填"), QStringLiteral("主键")});
    QHeaderView *header = fields->horizontalHeader();
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    for (int column : {2, 3, 4})
        header->setSectionResizeMode(column, QHeaderView::Fixed);
    fields->setColumnWidth(2, 80);
    fields->setColumnWidth(3, 60);
    fields->setColumnWidth(4, 60);
    fields->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Every trigger opens an editor, but only condition cells made editable by setConditionItem
    // actually accept text.
    fields->setEditTriggers(QAbstractItemView::AllEditTriggers);

    QTableWidget *rules = ui->tableWidgetCheckList;
    rules->setColumnCount(2);
    rules->setHorizontalHeaderLabels({QStringLiteral("条件描述"), QStringLiteral("必填字段")});
    rules->setEditTriggers(QAbstractItemView::NoEditTriggers);
    rules->setSelectionBehavior(QAbstractItemView::SelectRows);
    rules->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The condition texts are often the longer ones: both columns share the width.
    rules->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    rules->horizontalHeader()->setStretchLastSection(true);
    rules->setWordWrap(true);

    QTableWidget *groups = ui->tableWidgeConditionList;
    groups->setColumnCount(1);
    groups->setHorizontalHeaderLabels({QStringLiteral("条件分组列表")});
    groups->setEditTriggers(QAbstractItemView::NoEditTriggers);
    groups->setSelectionBehavior(QAbstractItemView::SelectRows);
    groups->setSelectionMode(QAbstractItemView::ExtendedSelection);
    groups->horizontalHeader()->setStretchLastSection(true);
    groups->setWordWrap(true);

    // Wrapped rows take their heights from the column widths, which the tables
    // get only when the window is laid out, and again when it or the splitter
    // changes them: the rows are fitted again then, once for all the columns
    // resized together.
    for (QTableWidget *table : {rules, groups}) {
        auto *refit = new QTimer(table);
        refit->setSingleShot(true);
        refit->setInterval(0);
        connect(refit, &QTimer::timeout, table, &QTableWidget::resizeRowsToContents);
        connect(table->horizontalHeader(), &QHeaderView::sectionResized, refit, qOverload<>(&QTimer::start));
    }
}

void FormFieldCheckEditTools::buildMenus()
{
    // The menus are rebuilt from the shared actions each time they open, so one action can appear
    // in whichever menu needs it.
    fieldListMenu = new QMenu(ui->tableWidgetFieldList);
    checkListMenu = new QMenu(ui->tableWidgetCheckList);
    conditionListMenu = new QMenu(ui->tableWidgeConditionList);
    // Each action is owned by the window and calls the given slot when triggered.
    const auto action = [this](const QString &text, void (FormFieldCheckEditTools::*slot)()) {
        auto *a = new QAction(text, this);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    actionFieldSelectRange = action(QStringLiteral("勾选选择的字段为必填"), &FormFieldCheckEditTools::table_field_selectRange);
    actionFieldClearRange = action(QStringLiteral("清除选择的字段必填勾选"), &FormFieldCheckEditTools::table_field_clearRange);
    actionFieldSelectAll = action(QStringLiteral("勾选所有字段为必填"), &FormFieldCheckEditTools::table_field_selectAll);
    actionFieldClearAll = action(QStringLiteral("清除所有字段必填勾选"), &FormFieldCheckEditTools::table_field_clearAllSelet);
    actionFieldClearCondition =
        action(QStringLiteral("清除所有已填写条件"), &FormFieldCheckEditTools::table_field_clearCondition);
    actionCheckAdd = action(QStringLiteral("新建一个字段必填规则并编辑"), &FormFieldCheckEditTools::checkAdd);
    actionCheckEdit = action(QStringLiteral("编辑当前选中规则"), &FormFieldCheckEditTools::fieldCheckEditSelect);
    actionCheckDelete = action(QStringLiteral("删除当前选中规则"), &FormFieldCheckEditTools::fieldCheckDeleteSelect);
    actionConAdd = action(QStringLiteral("新建一个条件规则并编辑"), &FormFieldCheckEditTools::fieldConAdd);
    actionConEdit = action(QStringLiteral("编辑当前选中条件"), &FormFieldCheckEditTools::fieldConEditSelect);
    actionConDelete = action(QStringLiteral("删除当前选中条件"), &FormFieldCheckEditTools::fieldConDeleteSelect);
}

void FormFieldCheckEditTools::statusBarDisplayMessage(QString text)
{
    ui->statusbar->showMessage(text);
}

void FormFieldCheckEditTools::clearOldData()
{
    // Rows are dropped, not just emptied, so the check-box cell widgets go with them.
    for (QTableWidget *table : {ui->tableWidgetFieldList, ui->tableWidgetCheckList, ui->tableWidgeConditionList}) {
        table->clearContents();
        table->setRowCount(0);
    }
    ui->textBrowserVisualizationConfig->clear();
}

int FormFieldCheckEditTools::kindIndex() const
{
    return ui->comboBox_1->currentIndex();
}

void FormFieldCheckEditTools::on_comboBox_1_currentIndexChanged(int index)
{
    // With fileComboReady false, clearing and filling the other two boxes triggers nothing. The
    // shown section is chosen explicitly below instead.
    fileComboReady = false;
    ui->comboBox_2->clear();
    ui->comboBox_3->clear();
    const QStringList files = fileNamesOf(*this, index);
    if (files.isEmpty()) {
        // No files of this kind: indexes -1 only clear the form and the edit state.
        initCurrentItem(index, -1, -1);
        // Indexed by kind, in the order of comboBox_1.
        static const QStringList messages = {QStringLiteral("没有有效的OFD/类OFD文件配置..."),
                                             QStringLiteral("没有有效的CSV固定分隔符文件配置..."),
                                             QStringLiteral("没有有效的FIXED定长文件配置...")};
        if (index >= 0 && index < messages.size())
            statusBarDisplayMessage(messages.at(index));
    } else {
        ui->comboBox_2->addItems(files);
        const QList<SectionView> sections = sectionsOf(*this, index, 0);
        if (!sections.isEmpty()) {
            ui->comboBox_3->addItems(labelsOf(sections));
            initCurrentItem(index, 0, 0);
        } else {
            // The first file has no section: nothing of the former kind stays on show.
            initCurrentItem(index, 0, -1);
            statusBarDisplayMessage(QStringLiteral("此配置文件没有有效的配置段..."));
        }
    }
    fileComboReady = true;
}

void FormFieldCheckEditTools::on_comboBox_2_currentIndexChanged(int index)
{
    if (!fileComboReady)
        return;
    // Keeps the comboBox_3 slot from loading the sections one by one while the box is cleared and
    // refilled.
    segmentComboReady = false;
    ui->comboBox_3->clear();
    const QList<SectionView> sections = sectionsOf(*this, kindIndex(), index);
    if (sections.isEmpty()) {
        initCurrentItem(kindIndex(), index, -1);
        statusBarDisplayMessage(QStringLiteral("此配置文件没有有效的配置段..."));
    } else {
        ui->comboBox_3->addItems(labelsOf(sections));
        initCurrentItem(kindIndex(), index, 0);
    }
    segmentComboReady = true;
}

void FormFieldCheckEditTools::on_comboBox_3_currentIndexChanged(int index)
{
    // Both flags must be set, so the section box does nothing while either of the other boxes is
    // being refilled.
    if (!fileComboReady || !segmentComboReady)
        return;
    initCurrentItem(kindIndex(), ui->comboBox_2->currentIndex(), index);
}

void FormFieldCheckEditTools::initCurrentItem(int kind, int file, int section)
{
    // All the edit state is cleared first, so every early return below leaves an empty form with
    // no rule or section selected.
    clearOldData();
    searchRow = 0;
    searchColumn = 0;
    checkItemList.clear();
    editRequiredFields.clear();
    editConditionGroups.clear();
    editCheckIndex = -1;
    editConditionIndex = -1;
    newCheckIndex = -1;
    newConditionIndex = -1;
    currentIniFile.clear();
    currentSegment.clear();
    fieldDescribes.clear();
    iniFileStamp = FileStamp();

    const QList<SectionView> sections = sectionsOf(*this, kind, file);
    // An invalid section, such as -1 for a file with no sections, stops here with the form empty.
    if (section < 0 || section >= sections.size())
        return;
    const SectionView &view = sections.at(section);
    // The button column is enabled again only when a usable section with at least one field is
    // shown.
    if (!view.usable) {
        ui->frameButton->setEnabled(false);
        statusBarDisplayMessage(QStringLiteral("此配置无法使用,原因为:") + view.message);
        return;
    }
    // `file` is in range here, because a valid section was found in it.
    currentIniFile = fileNamesOf(*this, kind).at(file);
    currentSegment = view.segment;
    fieldDescribes = view.describes;

    // The rules as they stand in the file now, one per rule line; the copy taken at
    // opening only when the file cannot be read (a write then says why).
    RuleFile::Section stored;
    bool found = false;
    QString error;
    const QString group = currentSegment.mid(1, currentSegment.size() - 2);
    const int fieldRows = view.describes.size();
    // Taken before the file is read: a change while it is read counts too.
    iniFileStamp = FileStamp::withContentOf(Utils::getConfigPath() + currentIniFile);
    // The rule lines are taken only when the file was read and the group exists in it. Otherwise
    // the rules and keys held in memory are wrapped as default working rules.
    if (RuleFile::readSection(Utils::getConfigPath() + currentIniFile, group, &stored, &found, &error) && found) {
        checkItemList = RuleFile::workingRules(stored, fieldRows);
        // A section with no key line has no keys, even if the copy in memory has some.
        primaryKeyList = stored.hasPrimaryLine ? Utils::parsePrimaryKeyList(stored.primaryValue)
                                               : QList<unsigned int>();
    } else {
        for (const fieldcheckitem &rule : view.rules) {
            RuleFile::WorkingRule working;
            working.rule = rule;
            checkItemList.append(working);
        }
        primaryKeyList = view.primaryKeys;
    }
    // The key list as read, compared at writing time to decide whether the key line is written at
    // all.
    primaryKeyListInFile = primaryKeyList;

    QTableWidget *fields = ui->tableWidgetFieldList;
    if (fieldRows > 0) {
        ui->frameButton->setEnabled(true);
        fields->setRowCount(fieldRows);
        for (int r = 0; r < fieldRows; ++r) {
            for (int c = 0; c < 2; ++c) {
                // Name cells have the editable flag removed, so only the condition column can ever
                // be typed into.
                auto *item = new QTableWidgetItem(withoutCommas(c == 0 ? view.describes.at(r) : view.names.at(r)));
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
                fields->setItem(r, c, item);
            }
            // Condition cells start empty and locked; an edit mode unlocks them.
            setConditionItem(r, QString(), false);
            for (int c : {3, 4}) {
                // Each box sits centred in a margin-less widget, so fieldCheckBox finds it as that
                // widget's child. Only column 4 starts ticked, from the key list, and both columns
                // stay disabled until an edit mode enables them.
                auto *cell = new QWidget();
                auto *layout = new QHBoxLayout(cell);
                layout->setContentsMargins(0, 0, 0, 0);
                auto *box = new QCheckBox(cell);
                layout->addWidget(box, 0, Qt::AlignCenter);
                box->setChecked(c == 4 && primaryKeyList.contains(static_cast<unsigned int>(r)));
                box->setEnabled(false);
                fields->setCellWidget(r, c, cell);
            }
        }
    }

    QTableWidget *rules = ui->tableWidgetCheckList;
    rules->setRowCount(checkItemList.size());
    for (int r = 0; r < checkItemList.size(); ++r) {
        const RuleFile::WorkingRule &rule = checkItemList.at(r);
        QStringList texts;
        // Rules read from the file show their stored line through storedRuleTexts. Others are
        // described from the rule itself, and an empty description gives two empty cells.
        if (rule.fromFile) {
            texts = storedRuleTexts(rule, view.describes);
        } else {
            const QList<QStringList> pairs = RuleText::describeRules(
                {rule.rule}, fieldRows, fieldRows, [&view](int index) { return view.describes.value(index); });
            texts = pairs.value(0, QStringList{QString(), QString()});
        }
        setRuleRow(r, texts.value(0), texts.value(1));
    }
}

void FormFieldCheckEditTools::setRuleRow(int row, const QString &conditionText, const QString &requiredText)
{
    QTableWidget *rules = ui->tableWidgetCheckList;
    rules->setItem(row, 0, new QTableWidgetItem(conditionText));
    rules->setItem(row, 1, new QTableWidgetItem(requiredText));
    // The row height is fitted here because a wrapped condition text may need several lines.
    rules->resizeRowToContents(row);
}

void FormFieldCheckEditTools::setConditionItem(int row, const QString &text, bool editable)
{
    // A new item replaces the old one, which the table deletes, so the text and editability are
    // always set together.
    auto *item = new QTableWidgetItem(text);
    if (!editable)
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    ui->tableWidgetFieldList->setItem(row, 2, item);
}

QCheckBox *FormFieldCheckEditTools::fieldCheckBox(int row, int column) const
{
    QWidget *cell = ui->tableWidgetFieldList->cellWidget(row, column);
    // Null when the cell has no widget, as in columns 0 to 2 or a row past the end, so callers
    // test the result.
    return cell ? cell->findChild<QCheckBox *>() : nullptr;
}

void FormFieldCheckEditTools::setFieldBoxes(int column, bool checked, const QList<int> &rows)
{
    for (int r : rows) {
        if (QCheckBox *box = fieldCheckBox(r, column))
            box->setChecked(checked);
    }
}

QStringList FormFieldCheckEditTools::shownFieldNames() const
{
    QStringList names;
    const QTableWidget *fields = ui->tableWidgetFieldList;
    // Column 0 holds the comma-free descriptions, which are the names that imports and
    // condition-group texts are matched against.
    for (int r = 0; r < fields->rowCount(); ++r)
        names.append(fields->item(r, 0) ? fields->item(r, 0)->text() : QString());
    return names;
}

QList<int> FormFieldCheckEditTools::selectedRows(QTableWidget *table) const
{
    // Overlapping ranges are merged through the set, and the result is sorted ascending, as
    // removeListedRows requires.
    QSet<int> rows;
    const QList<QTableWidgetSelectionRange> ranges = table->selectedRanges();
    for (const QTableWidgetSelectionRange &range : ranges) {
        for (int r = range.topRow(); r <= range.bottomRow(); ++r)
            rows.insert(r);
    }
    QList<int> sorted = rows.values();
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

bool FormFieldCheckEditTools::oneRowSelected(QTableWidget *table) const
{
    const QList<QTableWidgetSelectionRange> ranges = table->selectedRanges();
    // Exactly one selection range, one row tall. Two separately selected rows, or one range over
    // two rows, do not count.
    return ranges.size() == 1 && ranges.first().rowCount() == 1;
}

int FormFieldCheckEditTools::rowToEdit(QTableWidget *table, int rows, const QString &chooseOneText)
{
    if (!oneRowSelected(table)) {
        statusBarDisplayMessage(chooseOneText);
        return -1;
    }
    const int row = table->selectedRanges().first().topRow();
    // Returns -1 after a status message when the selection is not one row, and -1 without a
    // message when the row lies outside the list.
    return row >= 0 && row < rows ? row : -1;
}

// ---------------------------------------------------------------------------
// Search

void FormFieldCheckEditTools::on_searchPushButton_clicked()
{
    const QString text = ui->searchLineEdit->text();
    if (text.isEmpty())
        return;
    // Only the two name columns are searched, from the search position on and round.
    QTableWidget *fields = ui->tableWidgetFieldList;
    if (QTableWidgetItem *item = ViewingWindow::findText(fields, searchRow, searchColumn, text, 2)) {
        fields->setCurrentCell(item->row(), item->column());
        fields->setFocus();
        return;
    }
    statusBarDisplayMessage(QStringLiteral("搜索了一圈,没找到你要搜索的内容..."));
}

void FormFieldCheckEditTools::on_tableWidgetFieldList_currentCellChanged(int currentRow, int currentColumn, int, int)
{
    // Moves the next search start past the current cell: column 0 of row 3 leads to row 3 column
    // 1; a later column leads to the next row's column 0; the last row wraps to 0,0. With no
    // current cell (column -1) the search starts at column 0 of the reported row.
    if (currentColumn <= 0) {
        searchRow = currentRow;
        searchColumn = currentColumn + 1;
    } else if (currentRow != ui->tableWidgetFieldList->rowCount() - 1) {
        searchRow = currentRow + 1;
        searchColumn = 0;
    } else {
        searchRow = 0;
        searchColumn = 0;
    }
}

// ---------------------------------------------------------------------------
// Context menus

void FormFieldCheckEditTools::on_tableWidgetFieldList_customContextMenuRequested(const QPoint &pos)
{
    fieldListMenu->clear();
    QTableWidget *fields = ui->tableWidgetFieldList;
    // Comparing the two flags also returns when neither mode is on, so this menu shows only in
    // check mode or primary mode. The texts below depend on which.
    if (fields->rowCount() == 0 || fields->rowAt(pos.y()) < 0 || editCheckMode == editPrimaryMode)
        return;
    if (editCheckMode) {
        actionFieldSelectRange->setText(QStringLiteral("勾选选择的字段为必填"));
        actionFieldClearRange->setText(QStringLiteral("清除选择的字段必填勾选"));
        actionFieldSelectAll->setText(QStringLiteral("勾选所有字段为必填"));
        actionFieldClearAll->setText(QStringLiteral("清除所有字段必填勾选"));
    } else {
        actionFieldSelectRange->setText(QStringLiteral("勾选选择的字段为主键字段"));
        actionFieldClearRange->setText(QStringLiteral("清除选择的字段为主键字段"));
        actionFieldSelectAll->setText(QStringLiteral("勾选所有字段为主键字段"));
        actionFieldClearAll->setText(QStringLiteral("清除所有字段为主键字段"));
    }
    fieldListMenu->addAction(actionFieldSelectRange);
    fieldListMenu->addAction(actionFieldClearRange);
    fieldListMenu->addAction(actionFieldSelectAll);
    fieldListMenu->addAction(actionFieldClearAll);
    // Clearing the conditions makes sense only while a rule is being edited.
    if (editCheckMode)
        fieldListMenu->addAction(actionFieldClearCondition);
    fieldListMenu->popup(QCursor::pos());
}

void FormFieldCheckEditTools::on_tableWidgetCheckList_customContextMenuRequested(const QPoint &pos)
{
    checkListMenu->clear();
    // The rule menu is offered only outside check mode. In primary mode the rule table is
    // disabled, so no request comes. Edit needs exactly one selected row, and delete needs the
    // click to land on a row.
    if (editCheckMode)
        return;
    QTableWidget *rules = ui->tableWidgetCheckList;
    checkListMenu->addAction(actionCheckAdd);
    if (rules->rowAt(pos.y()) >= 0) {
        if (oneRowSelected(rules))
            checkListMenu->addAction(actionCheckEdit);
        checkListMenu->addAction(actionCheckDelete);
    }
    checkListMenu->popup(QCursor::pos());
}

void FormFieldCheckEditTools::on_tableWidgeConditionList_customContextMenuRequested(const QPoint &pos)
{
    conditionListMenu->clear();
    // Condition groups exist only while a rule is being edited.
    if (!editCheckMode)
        return;
    QTableWidget *groups = ui->tableWidgeConditionList;
    conditionListMenu->addAction(actionConAdd);
    if (groups->rowAt(pos.y()) >= 0) {
        if (selectedRows(groups).size() == 1)
            conditionListMenu->addAction(actionConEdit);
        conditionListMenu->addAction(actionConDelete);
    }
    conditionListMenu->popup(QCursor::pos());
}

// The check and clear actions of the field table work on the box column of the mode.
namespace
{
// 3 in check mode and 4 in primary mode. Otherwise -1, which the actions below treat as "do
// nothing".
int boxColumnOf(bool checkMode, bool primaryMode)
{
    if (checkMode && !primaryMode)
        return 3;
    if (primaryMode && !checkMode)
        return 4;
    return -1;
}

QList<int> allRows(int count)
{
    QList<int> rows;
    for (int r = 0; r < count; ++r)
        rows.append(r);
    return rows;
}

// Removes the given rows (ascending) from the table and from the list it shows,
// the last first, skipping rows the list does not hold; `removed` hears of each
// row removed. `newIndex`, the row added and not yet committed (-1 for none),
// follows its row up, or becomes -1 when its row is removed.
template <typename Item, typename Removed>
void removeListedRows(QTableWidget *table, QList<Item> &items, const QList<int> &rows, int &newIndex,
                      Removed removed)
{
    // Example: rows {1, 3} with newIndex 4 removes row 3 and then row 1, two rows above the new
    // one, so newIndex becomes 2. With newIndex 3 it becomes -1. Removing the last row first keeps
    // the lower row indexes valid.
    int removedAbove = 0;
    bool newRowRemoved = false;
    for (int i = rows.size() - 1; i >= 0; --i) {
        const int row = rows.at(i);
        // A selected row that the list does not hold, such as a row out of step, is left in the
        // table.
        if (row < 0 || row >= items.size())
            continue;
        table->removeRow(row);
        items.removeAt(row);
        removed(row);
        if (row == newIndex)
            newRowRemoved = true;
        else if (row < newIndex)
            ++removedAbove;
    }
    if (newRowRemoved)
        newIndex = -1;
    else if (newIndex != -1)
        newIndex -= removedAbove;
}
} // namespace

void FormFieldCheckEditTools::table_field_selectAll()
{
    const int column = boxColumnOf(editCheckMode, editPrimaryMode);
    if (column > 0)
        setFieldBoxes(column, true, allRows(ui->tableWidgetFieldList->rowCount()));
}

void FormFieldCheckEditTools::table_field_clearAllSelet()
{
    const int column = boxColumnOf(editCheckMode, editPrimaryMode);
    if (column > 0)
        setFieldBoxes(column, false, allRows(ui->tableWidgetFieldList->rowCount()));
}

void FormFieldCheckEditTools::table_field_selectRange()
{
    const int column = boxColumnOf(editCheckMode, editPrimaryMode);
    if (column > 0)
        setFieldBoxes(column, true, selectedRows(ui->tableWidgetFieldList));
}

void FormFieldCheckEditTools::table_field_clearRange()
{
    const int column = boxColumnOf(editCheckMode, editPrimaryMode);
    if (column > 0)
        setFieldBoxes(column, false, selectedRows(ui->tableWidgetFieldList));
}

void FormFieldCheckEditTools::table_field_clearCondition()
{
    // Runs only in check mode. The cells are left editable, so new conditions can be typed at
    // once.
    if (boxColumnOf(editCheckMode, editPrimaryMode) != 3)
        return;
    for (int r = 0; r < ui->tableWidgetFieldList->rowCount(); ++r)
        setConditionItem(r, QString(), true);
}

// ---------------------------------------------------------------------------
// Edit modes

void FormFieldCheckEditTools::updateTitle()
{
    // Editing outranks unwritten changes, which outrank a new rule waiting, so only one suffix
    // shows at a time.
    if (editCheckMode)
        setWindowTitle(baseTitle + kEditing);
    else if (configModified)
        setWindowTitle(baseTitle + kModified);
    else if (newCheckIndex != -1)
        setWindowTitle(baseTitle + kNewRuleWaits);
    else
        setWindowTitle(baseTitle);
}

void FormFieldCheckEditTools::inEditMode()
{
    // Either mode locks the section choice, the rule table and writing, so the edit cannot switch
    // to another section or rule halfway.
    for (QWidget *widget : std::initializer_list<QWidget *>{ui->comboBox_1, ui->comboBox_2, ui->comboBox_3,
                                                             ui->tableWidgetCheckList, ui->pushButton_AbandonWrite,
                                                             ui->pushButton_WriteToFile})
        widget->setEnabled(false);
    QTableWidget *fields = ui->tableWidgetFieldList;
    // The mode flags must be set before this call. In check mode the condition texts are emptied
    // and the required boxes enabled. The condition cells become editable only when a group is
    // opened.
    if (editCheckMode) {
        ui->pushButton_PrimaryKey->setEnabled(false);
        for (QWidget *widget : std::initializer_list<QWidget *>{
                 ui->pushButton_ImportField, ui->pushButton_ImportCon, ui->pushButton_summitField,
                 ui->pushButton_summitCon, ui->tableWidgeConditionList, ui->textBrowserVisualizationConfig})
            widget->setEnabled(true);
        for (int r = 0; r < fields->rowCount(); ++r) {
            if (QTableWidgetItem *item = fields->item(r, 2))
                item->setText(QString());
            if (QCheckBox *box = fieldCheckBox(r, 3))
                box->setEnabled(true);
        }
    } else if (editPrimaryMode) {
        // In primary mode only the key boxes and the field import are enabled.
        ui->pushButton_ImportField->setEnabled(true);
        ui->pushButton_PrimaryKey->setEnabled(false);
        ui->tableWidgeConditionList->setEnabled(false);
        ui->textBrowserVisualizationConfig->setEnabled(false);
        for (int r = 0; r < fields->rowCount(); ++r) {
            if (QCheckBox *box = fieldCheckBox(r, 4))
                box->setEnabled(true);
        }
    }
    ui->pushButton_abandonSummit->setEnabled(true);
    ui->pushButton_Summit->setEnabled(true);
}

void FormFieldCheckEditTools::outEditMode()
{
    // newCheckIndex is kept, so a new rule left uncommitted stays listed and keeps the write
    // buttons enabled.
    editCheckMode = false;
    editPrimaryMode = false;
    editCheckIndex = -1;
    editConditionIndex = -1;
    newConditionIndex = -1;
    editRequiredFields.clear();
    editConditionGroups.clear();
    updateTitle();

    ui->pushButton_PrimaryKey->setEnabled(true);
    ui->tableWidgetCheckList->setEnabled(true);
    ui->tableWidgeConditionList->clearContents();
    ui->tableWidgeConditionList->setRowCount(0);
    ui->tableWidgeConditionList->setEnabled(false);
    ui->textBrowserVisualizationConfig->clear();
    ui->textBrowserVisualizationConfig->setEnabled(false);
    for (QWidget *widget : std::initializer_list<QWidget *>{
             ui->pushButton_ImportField, ui->pushButton_ImportCon, ui->pushButton_summitField,
             ui->pushButton_summitCon, ui->pushButton_abandonSummit, ui->pushButton_Summit})
        widget->setEnabled(false);
    // Unwritten or uncommitted changes keep the section boxes locked. Switching sections would
    // reload the section through initCurrentItem.
    const bool pending = configModified || newCheckIndex != -1;
    for (QWidget *widget : std::initializer_list<QWidget *>{ui->comboBox_1, ui->comboBox_2, ui->comboBox_3})
        widget->setEnabled(!pending);
    ui->pushButton_AbandonWrite->setEnabled(pending);
    ui->pushButton_WriteToFile->setEnabled(pending);

    QTableWidget *fields = ui->tableWidgetFieldList;
    // Restores the field table to the committed state: conditions empty and locked, required boxes
    // unticked, and key boxes ticked from primaryKeyList. Any key ticks that were abandoned are
    // undone here.
    for (int r = 0; r < fields->rowCount(); ++r) {
        setConditionItem(r, QString(), false);
        if (QCheckBox *box = fieldCheckBox(r, 3)) {
            box->setChecked(false);
            box->setEnabled(false);
        }
        if (QCheckBox *box = fieldCheckBox(r, 4)) {
            box->setChecked(primaryKeyList.contains(static_cast<unsigned int>(r)));
            box->setEnabled(false);
        }
    }
}

void FormFieldCheckEditTools::on_pushButton_PrimaryKey_clicked()
{
    editCheckMode = false;
    editPrimaryMode = true;
    inEditMode();
}

// ---------------------------------------------------------------------------
// Rules

void FormFieldCheckEditTools::checkAdd()
{
    // Only one new rule can wait at a time. Its row and a default working rule are added together,
    // keeping the table and checkItemList in step.
    if (editCheckMode || editPrimaryMode)
        return;
    if (newCheckIndex != -1) {
        statusBarDisplayMessage(
            QStringLiteral("序号为%1新建的必填规则还没提交,请编辑提交后再新建新的必填规则...").arg(newCheckIndex + 1));
        return;
    }
    checkItemList.append(RuleFile::WorkingRule());
    QTableWidget *rules = ui->tableWidgetCheckList;
    const int row = rules->rowCount();
    rules->setRowCount(row + 1);
    setRuleRow(row, kNewRuleRow, kNewRuleRow);
    rules->clearSelection();
    rules->scrollToBottom();
    rules->selectRow(row);

    // editCheckRule enters check mode first. startEmptyRule then opens the rule's first condition
    // group as a new group.
    editCheckRule(row);
    newCheckIndex = row;
    updateTitle();
    startEmptyRule();
}

void FormFieldCheckEditTools::editCheckRule(int row)
{
    // The flags are set before inEditMode, which branches on them. The index is set afterwards.
    editCheckMode = true;
    editPrimaryMode = false;
    inEditMode();
    editCheckIndex = row;
}

void FormFieldCheckEditTools::startEmptyRule()
{
    QTableWidget *fields = ui->tableWidgetFieldList;
    for (int r = 0; r < fields->rowCount(); ++r) {
        if (QTableWidgetItem *item = fields->item(r, 2))
            item->setText(QString());
        if (QCheckBox *box = fieldCheckBox(r, 3))
            box->setChecked(false);
    }
    // fieldConAdd leaves the new empty group open for editing.
    fieldConAdd();
}

void FormFieldCheckEditTools::fieldCheckEditSelect()
{
    if (editCheckMode || editPrimaryMode)
        return;
    const int row = rowToEdit(ui->tableWidgetCheckList, checkItemList.size(), QStringLiteral("选择一行规则进行编辑..."));
    if (row < 0)
        return;
    const RuleFile::WorkingRule &working = checkItemList.at(row);
    // Opening such a rule would rebuild it from the edit area and drop what the area cannot show.
    if (!working.editable) {
        // The edit area would lose what it cannot show (fields beyond the layout, a
        // line that is no rule): such a line is kept as it stands, or deleted.
        statusBarDisplayMessage(QStringLiteral("此规则无法在编辑区编辑(字段超出本配置的字段定义或规则无法解析),只能原样保留或者删除..."));
        return;
    }

    editCheckRule(row);
    editConditionGroups = working.rule.getCheckConditionsListOverList();
    QTableWidget *groups = ui->tableWidgeConditionList;
    groups->clearContents();
    groups->setRowCount(0);
    QTableWidget *fields = ui->tableWidgetFieldList;

    // The uncommitted new rule is reopened from scratch: empty conditions, no required ticks, and
    // a fresh group to edit.
    if (row == newCheckIndex) {
        newConditionIndex = -1;
        startEmptyRule();
    } else {
        // Required boxes and the listed names come from the rule as stored in checkItemList, and
        // that list is also what the edited rule is compared with on submit.
        editRequiredFields = working.rule.getRequiredFields();
        QStringList requiredNames;
        for (int r = 0; r < fields->rowCount(); ++r) {
            const bool required = editRequiredFields.contains(r);
            if (QCheckBox *box = fieldCheckBox(r, 3))
                box->setChecked(required);
            if (required)
                requiredNames.append(fields->item(r, 0)->text());
        }
        ui->textBrowserVisualizationConfig->setPlainText(requiredNames.join(QLatin1Char(',')));

        const QStringList names = shownFieldNames();
        groups->setRowCount(editConditionGroups.size());
        for (int g = 0; g < editConditionGroups.size(); ++g) {
            const QList<CheckCondition> &group = editConditionGroups.at(g);
            groups->setItem(g, 0, new QTableWidgetItem(RuleEditing::conditionGroupText(group, names)));
            // Only the first group, when it has conditions, is opened. Otherwise
            // editConditionIndex stays -1 until a group is chosen from the menu.
            if (g != 0 || group.isEmpty())
                continue;
            // The first group is opened in the edit area.
            QMap<int, QString> values;
            // The all-records group opens with every condition cell empty, which matches how an
            // empty edit area commits.
            if (!RuleEditing::isAllRecordsGroup(group)) {
                for (const CheckCondition &condition : group)
                    values.insert(condition.fieldIndex, condition.value);
            }
            for (int r = 0; r < fields->rowCount(); ++r)
                setConditionItem(r, values.value(r), true);
            groups->selectRow(0);
            editConditionIndex = 0;
        }
        groups->resizeRowsToContents();
    }
    updateTitle();
}

void FormFieldCheckEditTools::fieldCheckDeleteSelect()
{
    if (editCheckMode || editPrimaryMode)
        return;
    QTableWidget *rules = ui->tableWidgetCheckList;
    const QList<int> rows = selectedRows(rules);
    if (rows.isEmpty())
        return;
    // Dropping only the waiting new rule, with nothing else modified, returns to the unmodified
    // state without marking the config as changed.
    if (!configModified && oneRowSelected(rules) && rows.first() == newCheckIndex) {
        rules->removeRow(newCheckIndex);
        checkItemList.removeAt(newCheckIndex);
        newCheckIndex = -1;
        setWindowTitle(baseTitle);
        ui->pushButton_AbandonWrite->setEnabled(false);
        ui->pushButton_WriteToFile->setEnabled(false);
        for (QWidget *widget : std::initializer_list<QWidget *>{ui->comboBox_1, ui->comboBox_2, ui->comboBox_3})
            widget->setEnabled(true);
        statusBarDisplayMessage(QStringLiteral("已删除新增待编辑的规则..."));
        return;
    }
    // Any other deletion keeps newCheckIndex in step with the rows, marks the config as modified,
    // and relocks the section boxes through outEditMode.
    removeListedRows(rules, checkItemList, rows, newCheckIndex, [](int) {});
    configModified = true;
    outEditMode();
}

// ---------------------------------------------------------------------------
// Condition groups

void FormFieldCheckEditTools::fieldConAdd()
{
    if (!editCheckMode)
        return;
    // Only one new condition group can wait at a time, just as with new rules.
    if (newConditionIndex != -1) {
        statusBarDisplayMessage(
            QStringLiteral("序号为%1新建的条件规则还没提交,请编辑提交后再新建新的条件规则...").arg(newConditionIndex + 1));
        return;
    }
    editConditionGroups.append(QList<CheckCondition>());
    QTableWidget *groups = ui->tableWidgeConditionList;
    const int row = groups->rowCount();
    groups->setRowCount(row + 1);
    groups->setItem(row, 0, new QTableWidgetItem(kNewGroupRow));
    groups->clearSelection();
    groups->selectRow(row);
    for (int r = 0; r < ui->tableWidgetFieldList->rowCount(); ++r)
        setConditionItem(r, QString(), true);
    // The new group is both the one being edited and the one still uncommitted.
    editConditionIndex = row;
    newConditionIndex = row;
}

void FormFieldCheckEditTools::fieldConEditSelect()
{
    if (!editCheckMode)
        return;
    const int row =
        rowToEdit(ui->tableWidgeConditionList, editConditionGroups.size(), QStringLiteral("选择一行条件进行编辑..."));
    if (row < 0)
        return;
    editConditionIndex = row;
    // Cells of fields without a condition in the group, or of any field in the all-records group,
    // are left empty but editable.
    QMap<int, QString> values;
    const QList<CheckCondition> &group = editConditionGroups.at(row);
    if (!RuleEditing::isAllRecordsGroup(group)) {
        for (const CheckCondition &condition : group)
            values.insert(condition.fieldIndex, condition.value);
    }
    for (int r = 0; r < ui->tableWidgetFieldList->rowCount(); ++r)
        setConditionItem(r, values.value(r), true);
}

void FormFieldCheckEditTools::fieldConDeleteSelect()
{
    if (!editCheckMode)
        return;
    QTableWidget *groups = ui->tableWidgeConditionList;
    const QList<int> rows = selectedRows(groups);
    if (rows.isEmpty())
        return;
    // When the group being edited is removed, its condition cells are emptied and locked.
    removeListedRows(groups, editConditionGroups, rows, newConditionIndex, [this](int row) {
        if (row == editConditionIndex) {
            for (int r = 0; r < ui->tableWidgetFieldList->rowCount(); ++r)
                setConditionItem(r, QString(), false);
        }
    });
    // Reset in every case, so another group has to be chosen before conditions can be submitted.
    editConditionIndex = -1;
}

void FormFieldCheckEditTools::on_pushButton_summitCon_clicked()
{
    // A value still being typed is taken: closing the field table's editor commits it.
    ui->tableWidgetFieldList->setEnabled(false);
    ui->tableWidgetFieldList->setEnabled(true);
    if (!editCheckMode)
        return;
    if (editConditionIndex == -1) {
        statusBarDisplayMessage(QStringLiteral("请选择你要编辑的条件分组..."));
        return;
    }
    // Guards against an index left out of step with the group list.
    if (editConditionIndex < 0 || editConditionIndex >= editConditionGroups.size())
        return;
    QStringList values;
    QTableWidget *fields = ui->tableWidgetFieldList;
    // One condition value per field row, in field order, so a value's list index is its field
    // index.
    for (int r = 0; r < fields->rowCount(); ++r)
        values.append(fields->item(r, 2) ? fields->item(r, 2)->text() : QString());
    // The commit gets the other groups, whether this group is new, and the field names. Only a
    // Committed outcome changes the group and its row text, while the message is shown whatever
    // the outcome.
    const RuleEditing::GroupCommit commit = RuleEditing::commitConditionGroup(
        editConditionGroups, editConditionIndex, editConditionIndex == newConditionIndex, values, shownFieldNames());
    if (commit.outcome == RuleEditing::GroupCommit::Committed) {
        editConditionGroups[editConditionIndex] = commit.group;
        QTableWidget *groups = ui->tableWidgeConditionList;
        groups->setItem(editConditionIndex, 0, new QTableWidgetItem(commit.text));
        groups->resizeRowsToContents();
        // Once committed, the group no longer blocks adding another group or submitting the rule.
        if (editConditionIndex == newConditionIndex)
            newConditionIndex = -1;
    }
    statusBarDisplayMessage(commit.message);
}

void FormFieldCheckEditTools::on_pushButton_summitField_clicked()
{
    QTableWidget *fields = ui->tableWidgetFieldList;
    if (fields->rowCount() == 0 || !editCheckMode)
        return;
    QList<int> rows;
    QStringList names;
    for (int r = 0; r < fields->rowCount(); ++r) {
        QCheckBox *box = fieldCheckBox(r, 3);
        if (box && box->isChecked()) {
            rows.append(r);
            names.append(fields->item(r, 0)->text());
        }
    }
    // A rule must require at least one field.
    if (rows.isEmpty()) {
        statusBarDisplayMessage(QStringLiteral("没有勾选任何字段为必填字段,这可不太行哟..."));
        return;
    }
    const QSet<int> committed(editRequiredFields.begin(), editRequiredFields.end());
    // Compared as sets, so the same ticks in any order count as unchanged. The list stored is
    // always in ascending row order.
    if (QSet<int>(rows.begin(), rows.end()) == committed) {
        statusBarDisplayMessage(QStringLiteral("勾选的必填字段未发生变化,无需提交..."));
        return;
    }
    editRequiredFields = rows;
    // The list shown here becomes the required-field text of the rule row on submit.
    ui->textBrowserVisualizationConfig->setPlainText(names.join(QLatin1Char(',')));
    statusBarDisplayMessage(QStringLiteral("当前必填字段列表已提交,你可以继续编辑必填字段列表或者编辑条件规则..."));
}

namespace
{
// Order matters: the same conditions in another order, or groups in another order, count as a
// change and mark the config as modified.
bool sameGroups(const QList<QList<CheckCondition>> &a, const QList<QList<CheckCondition>> &b)
{
    if (a.size() != b.size())
        return false;
    for (int g = 0; g < a.size(); ++g) {
        if (a.at(g).size() != b.at(g).size())
            return false;
        for (int c = 0; c < a.at(g).size(); ++c) {
            if (a.at(g).at(c).fieldIndex != b.at(g).at(c).fieldIndex || a.at(g).at(c).value != b.at(g).at(c).value)
                return false;
        }
    }
    return true;
}
} // namespace

void FormFieldCheckEditTools::on_pushButton_Summit_clicked()
{
    QTableWidget *fields = ui->tableWidgetFieldList;
    if (editCheckMode) {
        // Checked in order: no uncommitted new group, at least one group, at least one required
        // field. With no group open the submit does nothing and shows no message.
        if (newConditionIndex != -1) {
            statusBarDisplayMessage(QStringLiteral("条件分组列表中,编号为%1的新增的条件分组还未提交,请先编辑并提交该条件配置或删除该条件配置...")
                                        .arg(newConditionIndex + 1));
            return;
        }
        if (editConditionGroups.isEmpty()) {
            statusBarDisplayMessage(QStringLiteral("还没有任何有效的条件,请先配置并提交条件..."));
            return;
        }
        if (editRequiredFields.isEmpty()) {
            statusBarDisplayMessage(QStringLiteral("还没有任何有效的必填字段,请先配置并提交必填字段..."));
            return;
        }
        if (editConditionIndex == -1 || editCheckIndex < 0 || editCheckIndex >= checkItemList.size())
            return;
        RuleFile::WorkingRule &working = checkItemList[editCheckIndex];
        // An unchanged rule leaves edit mode without marking the config as modified.
        if (editRequiredFields == working.rule.getRequiredFields()
            && sameGroups(editConditionGroups, working.rule.getCheckConditionsListOverList())) {
            outEditMode();
            statusBarDisplayMessage(QStringLiteral("配置没有发生任何修改,忽略提交..."));
            return;
        }
        configModified = true;
        working.rule.setRequiredFields(editRequiredFields);
        working.rule.setCheckConditions(editConditionGroups);
        // The edited rule is now described from its contents, and the row texts are taken from the
        // condition-group table and the required-field list as shown.
        working.fromFile = false;
        working.editable = true;
        QStringList groupTexts;
        QTableWidget *groups = ui->tableWidgeConditionList;
        for (int g = 0; g < groups->rowCount(); ++g)
            groupTexts.append(groups->item(g, 0) ? groups->item(g, 0)->text() : QString());
        setRuleRow(editCheckIndex, groupTexts.join(QLatin1Char(';')),
                   ui->textBrowserVisualizationConfig->toPlainText());
        // Committing the new rule ends its wait, which unlocks writing once outEditMode runs.
        if (editCheckIndex == newCheckIndex)
            newCheckIndex = -1;
        outEditMode();
        statusBarDisplayMessage(QStringLiteral("字段必填编辑已成功提交,待写入配置文件..."));
        return;
    }
    if (editPrimaryMode) {
        QList<unsigned int> keys;
        bool changed = false;
        // Keys are collected in row order, and a key counts as changed when its tick differs from
        // primaryKeyList. Each box is locked as it is read.
        for (int r = 0; r < fields->rowCount(); ++r) {
            QCheckBox *box = fieldCheckBox(r, 4);
            if (!box)
                continue;
            box->setEnabled(false);
            const bool wasKey = primaryKeyList.contains(static_cast<unsigned int>(r));
            if (box->isChecked())
                keys.append(static_cast<unsigned int>(r));
            if (box->isChecked() != wasKey)
                changed = true;
        }
        if (changed) {
            // Key fields beyond the layout's fields have no row to untick: they stay.
            for (unsigned int key : qAsConst(primaryKeyList)) {
                if (key >= static_cast<unsigned int>(fields->rowCount()))
                    keys.append(key);
            }
            configModified = true;
            primaryKeyList = keys;
            outEditMode();
            statusBarDisplayMessage(QStringLiteral("主键字段编辑已成功提交,待写入配置文件..."));
        } else {
            outEditMode();
            statusBarDisplayMessage(QStringLiteral("配置没有发生任何修改,忽略提交..."));
        }
    }
}

void FormFieldCheckEditTools::on_pushButton_abandonSummit_clicked()
{
    if (!editCheckMode && !editPrimaryMode)
        return;
    outEditMode();
    statusBarDisplayMessage(QStringLiteral("放弃并退出编辑..."));
}

void FormFieldCheckEditTools::on_pushButton_AbandonWrite_clicked()
{
    // Pending changes and any waiting new rule are dropped before outEditMode, which then unlocks
    // the boxes. The section is then reloaded from the file.
    configModified = false;
    newCheckIndex = -1;
    outEditMode();
    initCurrentItem(kindIndex(), ui->comboBox_2->currentIndex(), ui->comboBox_3->currentIndex());
    statusBarDisplayMessage(QStringLiteral("放弃写入配置,已还原配置..."));
}

// ---------------------------------------------------------------------------
// Import

void FormFieldCheckEditTools::openImport(const QString &title, int type)
{
    // The dialog gets the shown field names and the import type, reports back through
    // sendImportString, is deleted when closed, and blocks input to this window while open.
    auto *dialog = new DialogEditText(title, shownFieldNames(), type, this);
    connect(dialog, &DialogEditText::sendImportString, this, &FormFieldCheckEditTools::getImportString);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void FormFieldCheckEditTools::on_pushButton_ImportCon_clicked()
{
    if (ui->tableWidgetFieldList->rowCount() == 0)
        return;
    openImport(QStringLiteral("导入条件规则覆盖或者合并当前编辑中的条件"), RuleEditing::ConditionGroup);
}

void FormFieldCheckEditTools::on_pushButton_ImportField_clicked()
{
    if (ui->tableWidgetFieldList->rowCount() == 0)
        return;
    // The key import is used only in primary mode. Any other mode imports required fields.
    const bool primary = editPrimaryMode && !editCheckMode;
    openImport(primary ? QStringLiteral("导入主键字段列表覆盖或者合并当前编辑中的字段列表")
                       : QStringLiteral("导入必填字段列表覆盖或者合并当前编辑中的字段列表"),
               primary ? RuleEditing::PrimaryKeyFields : RuleEditing::RequiredFields);
}

void FormFieldCheckEditTools::getImportString(QString data, int type, bool clearOldData)
{
    if (data.isEmpty())
        return;
    QTableWidget *fields = ui->tableWidgetFieldList;
    if (type == RuleEditing::RequiredFields || type == RuleEditing::PrimaryKeyFields) {
        const int column = type == RuleEditing::RequiredFields ? 3 : 4;
        // Names must match column 0 exactly, with nothing trimmed: "A, B" ticks A but not " B".
        // With clearOldData the other boxes are unticked; otherwise existing ticks stay.
        const QStringList parts = data.split(QLatin1Char(','), Qt::KeepEmptyParts);
        int count = 0;
        for (int r = 0; r < fields->rowCount(); ++r) {
            QCheckBox *box = fieldCheckBox(r, column);
            if (!box)
                continue;
            if (parts.contains(fields->item(r, 0)->text())) {
                box->setChecked(true);
                ++count;
            } else if (clearOldData) {
                box->setChecked(false);
            }
        }
        statusBarDisplayMessage(QStringLiteral("成功导入%1个字段...").arg(count));
        return;
    }
    if (type != RuleEditing::ConditionGroup)
        return;
    QMap<QString, QString> values;
    // Each "&"-separated part must be exactly name=value. One bad part, such as "A" or "A=1=2",
    // stops the import before any cell changes. A repeated name keeps its last value.
    const QStringList parts = data.split(QLatin1Char('&'), Qt::KeepEmptyParts);
    for (const QString &part : parts) {
        const QStringList pair = part.split(QLatin1Char('='), Qt::KeepEmptyParts);
        if (pair.size() != 2) {
            statusBarDisplayMessage(QStringLiteral("导入条件列表失败,数据不规范..."));
            return;
        }
        values.insert(pair.at(0), pair.at(1));
    }
    if (values.isEmpty())
        return;
    int count = 0;
    for (int r = 0; r < fields->rowCount(); ++r) {
        const QString name = fields->item(r, 0)->text();
        // Example: "A=01&B=1" writes 01 and 1 into the condition cells of A and B. The other cells
        // are emptied only with clearOldData.
        if (values.contains(name)) {
            setConditionItem(r, values.value(name), true);
            ++count;
        } else if (clearOldData) {
            setConditionItem(r, QString(), true);
        }
    }
    statusBarDisplayMessage(QStringLiteral("成功导入%1个条件...").arg(count));
}

// ---------------------------------------------------------------------------
// Writing and closing

void FormFieldCheckEditTools::on_pushButton_WriteToFile_clicked()
{
    // A new rule with no contents cannot be written, so writing waits until it is committed or
    // deleted.
    if (newCheckIndex != -1) {
        statusBarDisplayMessage(QStringLiteral("必填检查列表中,编号为%1的新增的必填检查还未编辑初始化,请先编辑并提交该配置或删除该配置...")
                                    .arg(newCheckIndex + 1));
        return;
    }
    const QString path = Utils::getConfigPath() + currentIniFile;
    // Another program changed the file since the section was read: what it wrote
    // there (a rule line of this section too) would be lost.
    const FileStamp onDisk = FileStamp::of(path);
    // Compared only when the file existed both when read and now. Otherwise it counts as Same and
    // no question is asked.
    const FileStamp::Comparison compared = iniFileStamp.exists && onDisk.exists ? iniFileStamp.compare(onDisk, path)
                                                                                : FileStamp::Comparison::Same;
    // A new change time alone that the bytes cannot confirm is not said to be a change.
    const QString question =
        compared == FileStamp::Comparison::Unreadable
            ? QStringLiteral("配置文件[") + path
                  + QStringLiteral("]在读取之后其属性(如权限)已被修改,现在无法读取该文件,"
                                   "无法核对其内容是否也被其他程序修改过,继续写入将覆盖磁盘上的文件,是否仍要写入？")
            : QStringLiteral("配置文件[") + path
                  + QStringLiteral("]在读取之后已被其他程序修改过(磁盘上的文件已被替换或改写),"
                                   "继续写入将覆盖其他程序所做的修改,是否仍要写入？");
    // Any difference asks first, with No as the default answer.
    if (compared != FileStamp::Comparison::Same
        && !DialogMyTip::ask(this, QStringLiteral("温馨提示"), question, DialogMyTip::NoByDefault)) {
        statusBarDisplayMessage(QStringLiteral("已取消写入,配置文件没有被改动..."));
        return;
    }
    const QString group = currentSegment.mid(1, currentSegment.size() - 2);
    // The key list is passed only when it differs from the one read; otherwise a null pointer is
    // passed.
    const bool primaryChanged = primaryKeyList != primaryKeyListInFile;
    const RuleFile::WriteResult result =
        RuleFile::writeSection(path, group, checkItemList, primaryChanged ? &primaryKeyList : nullptr);
    if (!result.ok) {
        statusBarDisplayMessage(result.message);
        return;
    }
    // The new stamp makes the next write compare against this write, not against the first read.
    iniFileStamp = FileStamp::withContentOf(path);

    // What the loaders now read from the file, for the working copy.
    const QList<SectionView> sections = sectionsOf(*this, kindIndex(), ui->comboBox_2->currentIndex());
    const int section = ui->comboBox_3->currentIndex();
    // Written lines are parsed with the field count the loaders use for this section, or 0 when
    // the section index is out of range.
    const int ruleFieldCount = section >= 0 && section < sections.size() ? sections.at(section).ruleFieldCount : 0;
    QList<fieldcheckitem> loaded;
    // Written lines pair with working rules by position. Each rule now counts as read from the
    // file, and only lines that parse join `loaded`.
    for (int n = 0; n < checkItemList.size() && n < result.written.size(); ++n) {
        RuleFile::WorkingRule &working = checkItemList[n];
        working.fromFile = true;
        working.stored = result.written.at(n);
        bool ok = false;
        const fieldcheckitem rule = Utils::parseStringtofieldcheckitem(working.stored.value, ruleFieldCount, &ok);
        if (ok)
            loaded.append(rule);
    }
    primaryKeyListInFile = primaryKeyList;

    configModified = false;
    outEditMode();
    // The rules that parsed and the keys replace the section in this window's own lists. Those
    // lists are the fallback initCurrentItem uses when the file cannot be read.
    switch (kindIndex()) {
    case OfdKind:
        storeRules(ofdConfigList, ui->comboBox_2->currentIndex(), section, loaded, primaryKeyList);
        break;
    case CsvKind:
        storeRules(csvConfigList, ui->comboBox_2->currentIndex(), section, loaded, primaryKeyList);
        break;
    case FixedKind:
        storeRules(fixedConfigList, ui->comboBox_2->currentIndex(), section, loaded, primaryKeyList);
        break;
    default:
        break;
    }
    statusBarDisplayMessage(result.message);
    // Each file written is listed once, and the whole list is sent with every write.
    if (!modifyConfigList.contains(currentIniFile))
        modifyConfigList.append(currentIniFile);
    emit sendConfigChange(true, modifyConfigList);
    setWindowTitle(baseTitle);
}

void FormFieldCheckEditTools::closeEvent(QCloseEvent *event)
{
    // Only committed, unwritten changes ask before closing, and No keeps the window open.
    if (configModified
        && !DialogMyTip::ask(this, QStringLiteral("警告！"), QStringLiteral("还有配置修改没写入到配置文件,放弃保存并退出？"),
                             DialogMyTip::NoByDefault)) {
        event->ignore();
        return;
    }
    event->accept();
}

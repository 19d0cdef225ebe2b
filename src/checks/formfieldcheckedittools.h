#ifndef FORMFIELDCHECKEDITTOOLS_H
#define FORMFIELDCHECKEDITTOOLS_H

#include <QList>
#include <QMainWindow>
#include <QString>
#include <QStringList>

#include "checks/rulefile.h"
#include "model/configfile.h"
#include "model/csvfiledefinition.h"
#include "model/fieldcheckitem.h"
#include "model/filestamp.h"
#include "model/fixedfiledefinition.h"
#include "model/ofdfiledefinition.h"

class QAction;
class QCheckBox;
class QCloseEvent;
class QComboBox;
class QFrame;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QSplitter;
class QStatusBar;
class QTableWidget;
class QTextBrowser;
class QVBoxLayout;

class Ui_FormFieldCheckEditTools
{
public:
    QWidget *centralwidget = nullptr;
    QSplitter *splitter = nullptr;
    QFrame *frameConfig = nullptr;
    QComboBox *comboBox_1 = nullptr;
    QComboBox *comboBox_2 = nullptr;
    QComboBox *comboBox_3 = nullptr;
    QLineEdit *searchLineEdit = nullptr;
    QPushButton *searchPushButton = nullptr;
    QTableWidget *tableWidgetFieldList = nullptr;
    QFrame *frameButton = nullptr;
    QPushButton *pushButton_PrimaryKey = nullptr;
    QPushButton *pushButton_ImportCon = nullptr;
    QPushButton *pushButton_ImportField = nullptr;
    QPushButton *pushButton_summitCon = nullptr;
    QPushButton *pushButton_summitField = nullptr;
    QPushButton *pushButton_abandonSummit = nullptr;
    QPushButton *pushButton_Summit = nullptr;
    QPushButton *pushButton_AbandonWrite = nullptr;
    QPushButton *pushButton_WriteToFile = nullptr;
    QFrame *frameCheckList = nullptr;
    QTableWidget *tableWidgetCheckList = nullptr;
    QTableWidget *tableWidgeConditionList = nullptr;
    QTextBrowser *textBrowserVisualizationConfig = nullptr;
    QMenuBar *menubar = nullptr;
    QStatusBar *statusbar = nullptr;

    void setupUi(QMainWindow *window);
};

// "字段必填/主键规则配置工具": a top-level window in which the user picks one layout
// section of the OFD, CSV and FIXED layout INI files, edits its required-field rules
// and its primary-key fields, and writes them back into the INI file.
//
// It works on its own copies of the layout lists, taken when it is opened. The rules
// of the section shown are read from its INI file as they stand there: one rule-table
// row per "fieldcheck_" line, also for lines the loaders drop or the rule texts leave
// out (shown as they stand, kept as they stand unless deleted). After each write it
// tells the main window which files changed (sendConfigChange).
//
// Members are public, like MainWindow's, so that tests can drive the edit steps.
class FormFieldCheckEditTools : public QMainWindow
{
    Q_OBJECT

public:
    FormFieldCheckEditTools(QList<ConfigFile<OFDFileDefinition>> ofdConfigList,
                            QList<ConfigFile<CsvFileDefinition>> csvConfigList,
                            QList<ConfigFile<FIXEDFileDefinition>> fixedConfigList, QWidget *parent = nullptr);
    ~FormFieldCheckEditTools() override;

    // Shows the text in the status bar until the next message.
    void statusBarDisplayMessage(QString text);
    // Empties the field, rule and condition-group tables and the text view.
    void clearOldData();
    // Shows section `section` of file `file` of kind 0 (OFD), 1 (CSV) or 2 (FIXED).
    void initCurrentItem(int kind, int file, int section);
    // Enters the edit mode set in editCheckMode or editPrimaryMode; leaves edit mode.
    void inEditMode();
    void outEditMode();

    // The check box of a field row in column 3 ("必填") or 4 ("主键").
    QCheckBox *fieldCheckBox(int row, int column) const;

signals:
    void sendConfigChange(bool flag, QStringList modifyConfigList);

public slots:
    void getImportString(QString data, int type, bool clearOldData);

    void on_comboBox_1_currentIndexChanged(int index);
    void on_comboBox_2_currentIndexChanged(int index);
    void on_comboBox_3_currentIndexChanged(int index);
    void on_searchPushButton_clicked();
    void on_tableWidgetFieldList_currentCellChanged(int currentRow, int currentColumn, int previousRow,
                                                    int previousColumn);
    void on_tableWidgetFieldList_customContextMenuRequested(const QPoint &pos);
    void on_tableWidgetCheckList_customContextMenuRequested(const QPoint &pos);
    void on_tableWidgeConditionList_customContextMenuRequested(const QPoint &pos);

    void on_pushButton_PrimaryKey_clicked();
    void on_pushButton_ImportCon_clicked();
    void on_pushButton_ImportField_clicked();
    void on_pushButton_summitCon_clicked();
    void on_pushButton_summitField_clicked();
    void on_pushButton_abandonSummit_clicked();
    void on_pushButton_Summit_clicked();
    void on_pushButton_AbandonWrite_clicked();
    void on_pushButton_WriteToFile_clicked();

    void table_field_selectAll();
    void table_field_clearAllSelet();
    void table_field_selectRange();
    void table_field_clearRange();
    void table_field_clearCondition();

    void checkAdd();
    void fieldCheckEditSelect();
    void fieldCheckDeleteSelect();
    void fieldConAdd();
    void fieldConEditSelect();
    void fieldConDeleteSelect();

protected:
    void closeEvent(QCloseEvent *event) override;

public:
    Ui_FormFieldCheckEditTools *ui;
    QList<ConfigFile<OFDFileDefinition>> ofdConfigList;
    QList<ConfigFile<CsvFileDefinition>> csvConfigList;
    QList<ConfigFile<FIXEDFileDefinition>> fixedConfigList;
    QString baseTitle = QStringLiteral("字段必填/主键规则配置工具");
    bool fileComboReady = false;
    bool segmentComboReady = false;
    QString currentIniFile;
    QString currentSegment;
    int searchRow = 0;
    int searchColumn = 0;
    bool configModified = false;
    // Rule-table row r shows rule r; each rule knows the file line it stands for.
    QList<RuleFile::WorkingRule> checkItemList;
    QList<unsigned int> primaryKeyList;
    bool editCheckMode = false;
    bool editPrimaryMode = false;
    int editCheckIndex = -1;
    QList<int> editRequiredFields;
    int editConditionIndex = -1;
    QList<QList<CheckCondition>> editConditionGroups;
    int newCheckIndex = -1;
    int newConditionIndex = -1;
    QStringList modifyConfigList;
    QMenu *fieldListMenu = nullptr;
    QMenu *checkListMenu = nullptr;
    QMenu *conditionListMenu = nullptr;
    // The primary-key fields as the file held them when the section was filled or last
    // written: the write leaves the file's "fieldprimarylist" line alone while the
    // working list still equals them.
    QList<unsigned int> primaryKeyListInFile;
    // Descriptions of the section's fields as the layout gives them (with commas).
    QStringList fieldDescribes;
    // The INI file as it stood when the section was read or last written: a write
    // asks first when another program changed it since.
    FileStamp iniFileStamp;

    QAction *actionFieldSelectRange = nullptr;
    QAction *actionFieldClearRange = nullptr;
    QAction *actionFieldSelectAll = nullptr;
    QAction *actionFieldClearAll = nullptr;
    QAction *actionFieldClearCondition = nullptr;
    QAction *actionCheckAdd = nullptr;
    QAction *actionCheckEdit = nullptr;
    QAction *actionCheckDelete = nullptr;
    QAction *actionConAdd = nullptr;
    QAction *actionConEdit = nullptr;
    QAction *actionConDelete = nullptr;

private:
    void setUpTables();
    void buildMenus();
    void updateTitle();
    // Kind, file and section chosen in the three boxes.
    int kindIndex() const;
    void fillFileBox(int kind);
    void fillSectionBox(int kind, int file);
    void setConditionItem(int row, const QString &text, bool editable);
    void setFieldBoxes(int column, bool checked, const QList<int> &rows);
    QList<int> selectedRows(QTableWidget *table) const;
    bool oneRowSelected(QTableWidget *table) const;
    // The one selected row of `table` when it is below `rows`, else -1; a
    // selection of no row or several says `chooseOneText`.
    int rowToEdit(QTableWidget *table, int rows, const QString &chooseOneText);
    // Puts the edit area on check rule `row`.
    void editCheckRule(int row);
    // Empties every field's value and required box and starts the rule's first condition.
    void startEmptyRule();
    // Opens the import dialog of `type` (a RuleEditing import kind) over this window.
    void openImport(const QString &title, int type);
    QStringList shownFieldNames() const;
    void setRuleRow(int row, const QString &conditionText, const QString &requiredText);
};

#endif // FORMFIELDCHECKEDITTOOLS_H

/*
 * Holds one raw pointer to each action, widget, layout and menu of the main window; setupUi fills
 * these pointers and retranslateUi labels them. The class owns none of these objects: setupUi
 * parents each one so that Qt deletes it with the window. Until setupUi has run, every pointer is
 * uninitialised. The forward declarations keep Qt headers out of the files that include this one.
 */
#ifndef MAINWINDOW_UI_H
#define MAINWINDOW_UI_H

class QAction;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMainWindow;
class QMenu;
class QMenuBar;
class QPushButton;
class QStatusBar;
class QTableWidget;
class QVBoxLayout;
class QWidget;

// The main window's form. Slots of MainWindow are reached by object name
// ("on_" + objectName + "_" + signal), so the object names below are fixed.
class Ui_MainWindow
{
public:
    // ---- menu actions ----
    QAction *fileOpen;
    // F5 is assigned in retranslateUi. The name is used as its object name, so renaming it also
    // changes which slot connects to it.
    QAction *actionsss;
    QAction *actioncloseFile;
    QAction *actionSave;
    QAction *actionSaveAS;
    QAction *actioncreatenewofdfile;
    QAction *actioncopy;
    QAction *actionedit;
    QAction *actionedit2;
    QAction *actioneditheaderfooter;
    QAction *actionimportfromexcel;
    QAction *actionsOpenCompare;
    QAction *actionClearCompare;
    QAction *viewMode;
    QAction *actionautcolwidth;
    QAction *actiontableSelectionBehaviorMenu;
    QAction *actionprefieldcheck;
    QAction *actionnextfieldcheck;
    QAction *actioninvisibleCharactersCheck1;
    QAction *actioninvisibleCharactersCheck2;
    QAction *actionactionasciiCharactersCheck1;
    QAction *actionactionasciiCharactersCheck2;
    QAction *actionprimaryKeyCheck;
    QAction *actionprimarkKeyCheckExport;
    QAction *actionexpcheckresult;
    QAction *actioncurrentfilechekrule;
    QAction *action_fieldcheckconfigtools;
    QAction *actionalldata;
    QAction *actionnotdelete;
    QAction *actionjustdelete;
    QAction *actionleftright;
    QAction *actionleft;
    QAction *actionright;
    QAction *actionGB18030_GB2312;
    QAction *actionBig5;
    QAction *actionShift_JIS;
    QAction *actionIBM437;
    QAction *actionIBM850;
    QAction *actionIBM866;
    QAction *actionWindows1250;
    QAction *actionWindows1251;
    QAction *actionWindows1252;
    // A DBF table's structure view: not offered (hidden from the start; the DBF
    // loader keeps it hidden).
    QAction *actionTableStructure;
    QAction *actionnewWindow;
    QAction *actionscreen;
    QAction *actionopeninexcel;
    QAction *actionmtime;
    QAction *actionOKTools;
    QAction *actionpreference;
    QAction *aboutOpen;
    QAction *actionaboutAuthor;
    QAction *actionwebsite;
    QAction *actionmanual;
    QAction *actiontipslist;
    QAction *actionAboutQt;

    // ---- central widget ----
    QWidget *centralWidget;
    QVBoxLayout *verticalLayout;

    QFrame *frameInfo;
    QLineEdit *currentOpenFilePathLineText;
    QPushButton *pushButtonOpenFile;
    QLabel *labelSendCode;
    QLineEdit *lineEditSendCode;
    QLabel *labelSendInfo;
    // The spelling here is also the widget's object name in setupUi; the same renaming rule
    // applies.
    QLineEdit *lineEditSenfInfo;
    QLabel *labelRecCode;
    QLineEdit *lineEditRecCode;
    QLabel *labeTRecInfo;
    QLineEdit *lineEditRecInfo;
    QLabel *labelUseIni;
    QLineEdit *lineEditUseIni;
    QLabel *labelFileType;
    QLineEdit *lineEditFileType;
    QLabel *labelFileDescribe;
    QLineEdit *lineEditFileDescribe;
    QLabel *labelFileTransferDate;
    QLineEdit *lineEditFileTransferDate;
    QPushButton *pushButtonOpenFile_2;

    QFrame *frameTools;
    QLineEdit *lineTextText;
    QPushButton *pushButtonPreSearch;
    QPushButton *pushButtonNextSearch;
    QLineEdit *lineTextText_2;
    QPushButton *pushButtonColumnJump;
    QPushButton *pushButtonColumnJump_2;
    QPushButton *pushButtonRowJump;
    QPushButton *pushButtonRowJump2;
    QPushButton *pushButtonExport;

    // Two rows in one column: the table, then the paging frame.
    QGridLayout *gridLayout;
    QTableWidget *tableWidget;
    QFrame *framePage;
    // A child of framePage that carries horizontalLayout with the paging controls.
    QWidget *layoutWidget2;
    QHBoxLayout *horizontalLayout;
    QPushButton *pushButtonPageFirst;
    QPushButton *pushButtonPagePrevious;
    QLineEdit *pageText;
    QPushButton *pushButtonPageNext;
    QPushButton *pushButtonPageLast;
    QPushButton *pushButtonGo;
    QLabel *labelPageSize;

    // ---- menus and status bar ----
    QMenuBar *menuBar;
    QMenu *menuFile;
    QMenu *menuEdit;
    // Titled only in retranslateUi; the name gives no hint of its content.
    QMenu *menu;
    QMenu *menu_2;
    QMenu *menufieldcheckmenu;
    QMenu *menudbftools;
    QMenu *menu_4;
    QMenu *menuspaceTrim;
    QMenu *menu_5;
    QMenu *menuwindow;
    QMenu *menu_3;
    QMenu *menuSetting;
    QMenu *menuAbout;
    QStatusBar *statusBar;

    // Creates and names every object above. It must be called once, before any other use of the
    // pointers.
    void setupUi(QMainWindow *MainWindow);
    // Dereferences every pointer above, so setupUi has to have run first.
    void retranslateUi(QMainWindow *MainWindow);
};

namespace Ui {
// Adds nothing; it only makes the form available under the Ui:: namespace.
class MainWindow : public Ui_MainWindow
{
};
} // namespace Ui

#endif // MAINWINDOW_UI_H

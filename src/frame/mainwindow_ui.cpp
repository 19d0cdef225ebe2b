/*
 * Builds the main window's actions, widgets, layouts and menus in code, then fills every visible
 * string through the "MainWindow" translation context. setupUi must run first and only once. It
 * creates each object, parents it to the window or to a widget under it so that Qt deletes it with
 * the window, and gives it the object name that QMetaObject::connectSlotsByName matches.
 * retranslateUi only sets texts, tooltips and shortcuts on objects setupUi already made, so it can
 * run again later but never before setupUi. The helpers in the anonymous namespace keep each
 * creation step to one line and give the two boxed frames one shared look.
 */
#include "frame/mainwindow_ui.h"

#include <QAction>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "frame/formframe.h"

namespace {

// The ".QFrame" selector matches only objects whose class is exactly QFrame. The border and
// rounded corners therefore land on the boxed frames themselves and not on their QLabel and
// QLineEdit children, which are QFrame subclasses.
const char *const kFrameStyle =
    ".QFrame{border-left:1px solid rgb(198, 198, 198);border-right:1px solid rgb(198, 198, 198);"
    "border-top:1px solid rgb(198, 198, 198);border-bottom:1px solid rgb(198, 198, 198);"
    "border-radius:3px;}";

// Looks up the translation in the "MainWindow" context. Source texts are UTF-8, and when no
// installed translator matches, the source text comes back unchanged.
QString tr(const char *text)
{
    return QCoreApplication::translate("MainWindow", text);
}

// The window owns the action and deletes it with itself. Without the object name, no slot could be
// connected to the action by name.
QAction *newAction(QMainWindow *window, const char *name)
{
    auto *action = new QAction(window);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

// The menu is owned by its parent widget. It still appears nowhere until its menuAction() is added
// to a menu bar or menu, which setupUi does separately.
QMenu *newMenu(QWidget *parent, const char *name)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(QString::fromLatin1(name));
    return menu;
}

// Gives the frame both a fixed height and a Fixed vertical size policy, so the vertical layout
// never stretches it and leftover height goes to the table grid. The frame shape is NoFrame
// because the visible border comes from kFrameStyle, not from QFrame's own drawing.
QFrame *newBoxFrame(QWidget *parent, const char *name, int height)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setFixedHeight(height);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    frame->setSizePolicy(policy);
    frame->setFrameShape(QFrame::NoFrame);
    frame->setFrameShadow(QFrame::Plain);
    frame->setAutoFillBackground(false);
    frame->setStyleSheet(QString::fromLatin1(kFrameStyle));
    return frame;
}

// Wraps each entry in its own <p> element inside one html document. For example, {"a", "b"} gives
// "<html><head/><body><p>a</p><p>b</p></body></html>". Entries are inserted as they are, so any
// markup in them is rendered, and the leading <html> makes Qt treat the tooltip as rich text.
QString richParagraphs(const QStringList &paragraphs)
{
    QString html = QStringLiteral("<html><head/><body>");
    for (const QString &p : paragraphs)
        html += QStringLiteral("<p>") + p + QStringLiteral("</p>");
    return html + QStringLiteral("</body></html>");
}

} // namespace

// Order matters here. Actions come first, then the central widget and its three rows, then the
// menus, which only reference actions that already exist. Texts come last, from retranslateUi,
// which dereferences every pointer this method sets.
void Ui_MainWindow::setupUi(QMainWindow *MainWindow)
{
    // A name the caller already gave the window is kept; only an unnamed window becomes
    // "MainWindow".
    if (MainWindow->objectName().isEmpty())
        MainWindow->setObjectName(QStringLiteral("MainWindow"));
    // Starts at 960 by 600 pixels. The minimum keeps the full 960-pixel width, so only the height
    // can shrink, and only down to 300.
    MainWindow->resize(960, 600);
    MainWindow->setMinimumSize(QSize(960, 300));
    // The ":/" prefix reads the icon from the Qt resource system, not from disk.
    MainWindow->setWindowIcon(QIcon(QStringLiteral(":/res/icon.ico")));
    // Set on the main window, this style sheet cascades to every child widget: all of them use the
    // first listed font family and fall back to a generic sans-serif one.
    MainWindow->setStyleSheet(QStringLiteral("font-family:Microsoft YaHei,Sans-serif;"));

    // Every action is created here unattached. Where it shows up is decided only by the addActions
    // calls further down.
    fileOpen = newAction(MainWindow, "fileOpen");
    actionsss = newAction(MainWindow, "actionsss");
    actioncloseFile = newAction(MainWindow, "actioncloseFile");
    actionSave = newAction(MainWindow, "actionSave");
    actionSaveAS = newAction(MainWindow, "actionSaveAS");
    actioncreatenewofdfile = newAction(MainWindow, "actioncreatenewofdfile");
    actioncopy = newAction(MainWindow, "actioncopy");
    actionedit = newAction(MainWindow, "actionedit");
    actionedit2 = newAction(MainWindow, "actionedit2");
    actioneditheaderfooter = newAction(MainWindow, "actioneditheaderfooter");
    actionimportfromexcel = newAction(MainWindow, "actionimportfromexcel");
    actionsOpenCompare = newAction(MainWindow, "actionsOpenCompare");
    actionClearCompare = newAction(MainWindow, "actionClearCompare");
    viewMode = newAction(MainWindow, "viewMode");
    actionautcolwidth = newAction(MainWindow, "actionautcolwidth");
    actiontableSelectionBehaviorMenu = newAction(MainWindow, "actiontableSelectionBehaviorMenu");
    actionprefieldcheck = newAction(MainWindow, "actionprefieldcheck");
    actionnextfieldcheck = newAction(MainWindow, "actionnextfieldcheck");
    actioninvisibleCharactersCheck1 = newAction(MainWindow, "actioninvisibleCharactersCheck1");
    actioninvisibleCharactersCheck2 = newAction(MainWindow, "actioninvisibleCharactersCheck2");
    actionactionasciiCharactersCheck1 = newAction(MainWindow, "actionactionasciiCharactersCheck1");
    actionactionasciiCharactersCheck2 = newAction(MainWindow, "actionactionasciiCharactersCheck2");
    actionprimaryKeyCheck = newAction(MainWindow, "actionprimaryKeyCheck");
    actionprimarkKeyCheckExport = newAction(MainWindow, "actionprimarkKeyCheckExport");
    actionexpcheckresult = newAction(MainWindow, "actionexpcheckresult");
    actioncurrentfilechekrule = newAction(MainWindow, "actioncurrentfilechekrule");
    action_fieldcheckconfigtools = newAction(MainWindow, "action_fieldcheckconfigtools");
    actionalldata = newAction(MainWindow, "actionalldata");
    actionnotdelete = newAction(MainWindow, "actionnotdelete");
    actionjustdelete = newAction(MainWindow, "actionjustdelete");
    actionleftright = newAction(MainWindow, "actionleftright");
    actionleft = newAction(MainWindow, "actionleft");
    actionright = newAction(MainWindow, "actionright");
    actionGB18030_GB2312 = newAction(MainWindow, "actionGB18030_GB2312");
    actionBig5 = newAction(MainWindow, "actionBig5");
    actionShift_JIS = newAction(MainWindow, "actionShift_JIS");
    actionIBM437 = newAction(MainWindow, "actionIBM437");
    actionIBM850 = newAction(MainWindow, "actionIBM850");
    actionIBM866 = newAction(MainWindow, "actionIBM866");
    actionWindows1250 = newAction(MainWindow, "actionWindows1250");
    actionWindows1251 = newAction(MainWindow, "actionWindows1251");
    actionWindows1252 = newAction(MainWindow, "actionWindows1252");
    // Named by the DBF menu's layout but given no command: kept hidden and disabled,
    // so that no menu, shortcut or trigger reaches it.
    actionTableStructure = newAction(MainWindow, "actionTableStructure");
    actionTableStructure->setVisible(false);
    actionTableStructure->setEnabled(false);
    actionnewWindow = newAction(MainWindow, "actionnewWindow");
    actionscreen = newAction(MainWindow, "actionscreen");
    actionopeninexcel = newAction(MainWindow, "actionopeninexcel");
    actionmtime = newAction(MainWindow, "actionmtime");
    actionOKTools = newAction(MainWindow, "actionOKTools");
    actionpreference = newAction(MainWindow, "actionpreference");
    aboutOpen = newAction(MainWindow, "aboutOpen");
    actionaboutAuthor = newAction(MainWindow, "actionaboutAuthor");
    actionwebsite = newAction(MainWindow, "actionwebsite");
    actionmanual = newAction(MainWindow, "actionmanual");
    actiontipslist = newAction(MainWindow, "actiontipslist");
    actionAboutQt = newAction(MainWindow, "actionAboutQt");

    centralWidget = new QWidget(MainWindow);
    centralWidget->setObjectName(QStringLiteral("centralWidget"));
    // Spacing and margins of 3 pixels keep the rows tight. The layout stacks the information
    // frame, the tool row and the table grid from top to bottom, in the order they are added.
    verticalLayout = new QVBoxLayout(centralWidget);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(3);
    verticalLayout->setContentsMargins(3, 3, 3, 3);

    // Information frame of the open file.
    frameInfo = newBoxFrame(centralWidget, "frameInfo", 86);
    // Every widget below is a child of frameInfo and is deleted with it.
    currentOpenFilePathLineText = newChild<QLineEdit>(frameInfo, "currentOpenFilePathLineText", 13, 9, 841, 20);
    pushButtonOpenFile = newChild<QPushButton>(frameInfo, "pushButtonOpenFile", 862, 8, 81, 22);
    labelSendCode = newChild<QLabel>(frameInfo, "labelSendCode", 13, 34, 71, 20);
    lineEditSendCode = newChild<QLineEdit>(frameInfo, "lineEditSendCode", 88, 34, 46, 20);
    labelSendInfo = newChild<QLabel>(frameInfo, "labelSendInfo", 140, 34, 71, 20);
    lineEditSenfInfo = newChild<QLineEdit>(frameInfo, "lineEditSenfInfo", 216, 34, 231, 20);
    labelRecCode = newChild<QLabel>(frameInfo, "labelRecCode", 450, 34, 71, 20);
    lineEditRecCode = newChild<QLineEdit>(frameInfo, "lineEditRecCode", 524, 34, 70, 20);
    labeTRecInfo = newChild<QLabel>(frameInfo, "labeTRecInfo", 600, 34, 71, 20);
    lineEditRecInfo = newChild<QLineEdit>(frameInfo, "lineEditRecInfo", 682, 34, 261, 20);
    labelUseIni = newChild<QLabel>(frameInfo, "labelUseIni", 13, 58, 71, 20);
    lineEditUseIni = newChild<QLineEdit>(frameInfo, "lineEditUseIni", 88, 58, 124, 20);
    labelFileType = newChild<QLabel>(frameInfo, "labelFileType", 216, 58, 61, 20);
    lineEditFileType = newChild<QLineEdit>(frameInfo, "lineEditFileType", 280, 58, 61, 20);
    labelFileDescribe = newChild<QLabel>(frameInfo, "labelFileDescribe", 344, 58, 61, 20);
    lineEditFileDescribe = newChild<QLineEdit>(frameInfo, "lineEditFileDescribe", 406, 58, 251, 20);
    labelFileTransferDate = newChild<QLabel>(frameInfo, "labelFileTransferDate", 660, 60, 61, 20);
    lineEditFileTransferDate = newChild<QLineEdit>(frameInfo, "lineEditFileTransferDate", 722, 58, 131, 20);
    pushButtonOpenFile_2 = newChild<QPushButton>(frameInfo, "pushButtonOpenFile_2", 862, 57, 81, 22);
    // Added first, so this frame is the top row of the window.
    verticalLayout->addWidget(frameInfo);

    // Tool row: search, jumps, export.
    frameTools = newBoxFrame(centralWidget, "frameTools", 37);
    frameTools->setLineWidth(1);
    lineTextText = newChild<QLineEdit>(frameTools, "lineTextText", 13, 9, 200, 20);
    pushButtonPreSearch = newChild<QPushButton>(frameTools, "pushButtonPreSearch", 216, 8, 74, 22);
    pushButtonNextSearch = newChild<QPushButton>(frameTools, "pushButtonNextSearch", 293, 8, 73, 22);
    lineTextText_2 = newChild<QLineEdit>(frameTools, "lineTextText_2", 369, 9, 125, 20);
    pushButtonColumnJump = newChild<QPushButton>(frameTools, "pushButtonColumnJump", 497, 8, 81, 22);
    pushButtonColumnJump_2 = newChild<QPushButton>(frameTools, "pushButtonColumnJump_2", 581, 8, 81, 22);
    pushButtonRowJump = newChild<QPushButton>(frameTools, "pushButtonRowJump", 665, 8, 71, 22);
    pushButtonRowJump2 = newChild<QPushButton>(frameTools, "pushButtonRowJump2", 739, 8, 101, 22);
    pushButtonExport = newChild<QPushButton>(frameTools, "pushButtonExport", 843, 8, 71, 22);
    // Added second, directly below the information frame.
    verticalLayout->addWidget(frameTools);

    // Table and paging row.
    gridLayout = new QGridLayout();
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(6);
    // A margin of -1 keeps the style's default on the left, top and right sides; only the bottom
    // margin is forced to 0.
    gridLayout->setContentsMargins(-1, -1, -1, 0);
    tableWidget = new QTableWidget(centralWidget);
    tableWidget->setObjectName(QStringLiteral("tableWidget"));
    tableWidget->setFrameShape(QFrame::Box);
    tableWidget->setFrameShadow(QFrame::Sunken);
    // The table is the only item in the window's layouts without a fixed height, so it takes all
    // the height the three fixed frames leave over.
    gridLayout->addWidget(tableWidget, 0, 0, 1, 1);

    // Unlike the boxed frames, framePage is made by hand: a Box shape with line width 0, no style
    // sheet and a fixed height of 30 pixels.
    framePage = new QFrame(centralWidget);
    framePage->setObjectName(QStringLiteral("framePage"));
    framePage->setFixedHeight(30);
    framePage->setFrameShape(QFrame::Box);
    framePage->setFrameShadow(QFrame::Plain);
    framePage->setLineWidth(0);
    // The paging controls go into a horizontal layout on this inner widget rather than on
    // framePage itself.
    layoutWidget2 = newChild<QWidget>(framePage, "layoutWidget2", 0, 0, 557, 33);
    horizontalLayout = new QHBoxLayout(layoutWidget2);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(6);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    // Creates each paging button under layoutWidget2 with a minimum height of 22 and appends it to
    // horizontalLayout. The call order below is therefore the left-to-right order of the controls.
    auto pageButton = [this](const char *name) {
        auto *button = new QPushButton(layoutWidget2);
        button->setObjectName(QString::fromLatin1(name));
        button->setMinimumHeight(22);
        horizontalLayout->addWidget(button);
        return button;
    };
    pushButtonPageFirst = pageButton("pushButtonPageFirst");
    pushButtonPagePrevious = pageButton("pushButtonPagePrevious");
    // The page number field sits between "previous" and "next" and keeps a fixed width of 65
    // pixels.
    pageText = new QLineEdit(layoutWidget2);
    pageText->setObjectName(QStringLiteral("pageText"));
    pageText->setFixedWidth(65);
    horizontalLayout->addWidget(pageText);
    pushButtonPageNext = pageButton("pushButtonPageNext");
    // Built by hand instead of through pageButton, so it gets a maximum height of 22 rather than a
    // minimum one. It still takes its place in the same left-to-right order.
    pushButtonPageLast = new QPushButton(layoutWidget2);
    pushButtonPageLast->setObjectName(QStringLiteral("pushButtonPageLast"));
    pushButtonPageLast->setMaximumHeight(22);
    horizontalLayout->addWidget(pushButtonPageLast);
    pushButtonGo = pageButton("pushButtonGo");
    labelPageSize = new QLabel(layoutWidget2);
    labelPageSize->setObjectName(QStringLiteral("labelPageSize"));
    horizontalLayout->addWidget(labelPageSize);
    gridLayout->addWidget(framePage, 1, 0, 1, 1);
    verticalLayout->addLayout(gridLayout);

    // setCentralWidget gives the window ownership of centralWidget and, through it, of every
    // widget created above.
    MainWindow->setCentralWidget(centralWidget);

    // Menus.
    menuBar = new QMenuBar(MainWindow);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    // Top-level menus are children of the menu bar; they appear on it only through the addAction
    // loop below.
    menuFile = newMenu(menuBar, "menuFile");
    menuEdit = newMenu(menuBar, "menuEdit");
    menu = newMenu(menuBar, "menu");
    menu_2 = newMenu(menuBar, "menu_2");
    menufieldcheckmenu = newMenu(menuBar, "menufieldcheckmenu");
    menudbftools = newMenu(menuBar, "menudbftools");
    // These three menus are children of menudbftools and appear as its submenus.
    menu_4 = newMenu(menudbftools, "menu_4");
    menuspaceTrim = newMenu(menudbftools, "menuspaceTrim");
    menu_5 = newMenu(menudbftools, "menu_5");
    menuwindow = newMenu(menuBar, "menuwindow");
    menu_3 = newMenu(menuBar, "menu_3");
    menuSetting = newMenu(menuBar, "menuSetting");
    menuAbout = newMenu(menuBar, "menuAbout");
    MainWindow->setMenuBar(menuBar);

    statusBar = new QStatusBar(MainWindow);
    statusBar->setObjectName(QStringLiteral("statusBar"));
    MainWindow->setStatusBar(statusBar);

    // The menu bar shows menus in the order their menuAction() is added, so this list is the bar's
    // left-to-right order. The three submenus are left out because they hang under menudbftools.
    for (QMenu *m : {menuFile, menuEdit, menu, menu_2, menufieldcheckmenu, menudbftools, menuwindow, menu_3,
                     menuSetting, menuAbout})
        menuBar->addAction(m->menuAction());
    // addActions keeps the list order, which becomes the order of entries inside each menu.
    menuFile->addActions({fileOpen, actionsss, actioncloseFile, actionSave, actionSaveAS, actioncreatenewofdfile});
    menuEdit->addActions({actioncopy, actionedit, actionedit2, actioneditheaderfooter, actionimportfromexcel});
    menu->addActions({actionsOpenCompare, actionClearCompare});
    menu_2->addActions({viewMode, actionautcolwidth, actiontableSelectionBehaviorMenu});
    menufieldcheckmenu->addActions({actionprefieldcheck, actionnextfieldcheck, actioninvisibleCharactersCheck1,
                                    actioninvisibleCharactersCheck2, actionactionasciiCharactersCheck1,
                                    actionactionasciiCharactersCheck2, actionprimaryKeyCheck,
                                    actionprimarkKeyCheckExport, actionexpcheckresult, actioncurrentfilechekrule,
                                    action_fieldcheckconfigtools});
    menudbftools->addAction(menu_4->menuAction());
    menudbftools->addAction(menuspaceTrim->menuAction());
    menudbftools->addAction(menu_5->menuAction());
    // Added after the three submenus; while hidden, it takes no entry in the menu.
    menudbftools->addAction(actionTableStructure);
    menu_4->addActions({actionalldata, actionnotdelete, actionjustdelete});
    menuspaceTrim->addActions({actionleftright, actionleft, actionright});
    menu_5->addActions({actionGB18030_GB2312, actionBig5, actionShift_JIS, actionIBM437, actionIBM850, actionIBM866,
                        actionWindows1250, actionWindows1251, actionWindows1252});
    menuwindow->addAction(actionnewWindow);
    menu_3->addActions({actionscreen, actionopeninexcel, actionmtime, actionOKTools});
    menuSetting->addAction(actionpreference);
    menuAbout->addActions({aboutOpen, actionaboutAuthor, actionwebsite, actionmanual, actiontipslist, actionAboutQt});

    retranslateUi(MainWindow);

    // Must stay last, because it connects only children that exist and carry their names at this
    // moment. Anything created after this call gets no automatic connection.
    QMetaObject::connectSlotsByName(MainWindow);
}

// Each call overwrites the texts, tooltips and shortcuts it names, so running it again after a
// language change relabels the whole window in place.
void Ui_MainWindow::retranslateUi(QMainWindow *MainWindow)
{
    MainWindow->setWindowTitle(tr("Tavrello"));

    // Sets the action's text and, when textAsTooltip is true, the same text as its tooltip. A null
    // shortcut leaves the action's current shortcut untouched. The shortcut string also goes
    // through tr, so a translation can change the key, and QKeySequence parses it in the portable
    // "Ctrl+O" form.
    auto setAction = [](QAction *action, const char *text, const char *shortcut, bool textAsTooltip) {
        action->setText(tr(text));
        if (textAsTooltip)
            action->setToolTip(tr(text));
        if (shortcut)
            action->setShortcut(QKeySequence(tr(shortcut)));
    };

    // With textAsTooltip false, the action keeps QAction's default tooltip, which is derived from
    // its text.
    setAction(fileOpen, "打开文件", "Ctrl+O", false);
    setAction(actionsss, "重新读取文件", "F5", false);
    setAction(actioncloseFile, "关闭当前打开的文件", "Alt+C", false);
    setAction(actionSave, "文件保存(自动备份原文件)", "Ctrl+S", false);
    setAction(actionSaveAS, "文件另存为", "Ctrl+Alt+S", false);
    setAction(actioncreatenewofdfile, "新建OFD/类OFD文件", "Ctrl+N", false);

    setAction(actioncopy, "复制选择的单元格", "Ctrl+C", false);
    setAction(actionedit, "编辑选择的单元格(仅支持OFD/类OFD/字段定长文件)", "Ctrl+E", true);
    setAction(actionedit2, "编辑选择的行(仅支持OFD/类OFD/字段定长文件)", "Ctrl+Shift+E", true);
    setAction(actioneditheaderfooter, "编辑/查看文件头文件尾(仅支持OFD/类OFD文件)", nullptr, true);
    setAction(actionimportfromexcel, "从Excel导入数据(仅支持OFD/类OFD/字段定长文件)", nullptr, false);
    // Set after setAction, so this separate string replaces the default tooltip QAction would
    // derive from the action text.
    actionimportfromexcel->setToolTip(tr("从Excel导入数据(仅支持OFD/类OFD/字节定长文件)"));

    setAction(actionsOpenCompare, "打开比对器视图", "Ctrl+X", false);
    setAction(actionClearCompare, "清空比对器数据", "Ctrl+L", false);

    setAction(viewMode, "精简视图", "Ctrl+G", false);
    setAction(actionautcolwidth, "对表格内容自适应列宽", "Alt+W", true);
    setAction(actiontableSelectionBehaviorMenu, "表格高亮按行选择", nullptr, false);

    setAction(actionprefieldcheck, "定位到上一处必填缺失", "Alt+F2", true);
    setAction(actionnextfieldcheck, "定位到下一处必填缺失", "Alt+F3", true);
    setAction(actioninvisibleCharactersCheck1, "定位到上一处不可见字符(仅零宽空格类)", "Alt+F5", true);
    setAction(actioninvisibleCharactersCheck2, "定位到下一处不可见字符(仅零宽空格类)", "Alt+F6", true);
    setAction(actionactionasciiCharactersCheck1, "定位到上一处不可见字符(含空格和制表符等ASCII码)", "Alt+F7", true);
    setAction(actionactionasciiCharactersCheck2, "定位到下一处不可见字符(含空格和制表符等ASCII码)", "Alt+F8", true);
    // Alt with the digit key 9, not with the function key F9.
    setAction(actionprimaryKeyCheck, "执行当前文件主键冲突检查", "Alt+9", true);
    setAction(actionprimarkKeyCheckExport, "导出当前文件主键冲突检查报告", "Alt+F10", true);
    setAction(actionexpcheckresult, "导出当前文件字段必填检查报告", "Alt+F11", true);
    setAction(actioncurrentfilechekrule, "列出当前文件适用的必填检查规则", nullptr, true);
    setAction(action_fieldcheckconfigtools, "字段必填/主键规则配置工具", nullptr, true);

    setAction(actionalldata, "显示所有数据", nullptr, false);
    setAction(actionnotdelete, "仅显示未删除的数据", nullptr, false);
    setAction(actionjustdelete, "仅显示已删除的数据", nullptr, false);
    setAction(actionleftright, "全部修剪(默认)", nullptr, false);
    setAction(actionleft, "左边修剪", nullptr, false);
    setAction(actionright, "右边修剪", nullptr, false);
    setAction(actionGB18030_GB2312, "GB18030/GB2312/GBK", nullptr, false);
    setAction(actionBig5, "Big5", nullptr, false);
    setAction(actionShift_JIS, "Shift-JIS", nullptr, false);
    setAction(actionIBM437, "IBM437", nullptr, false);
    setAction(actionIBM850, "IBM850", nullptr, false);
    setAction(actionIBM866, "IBM866", nullptr, false);
    setAction(actionWindows1250, "Windows1250", nullptr, false);
    setAction(actionWindows1251, "Windows1251", nullptr, false);
    setAction(actionWindows1252, "Windows1252", nullptr, false);
    // Text is set even though setupUi hides and disables this action.
    setAction(actionTableStructure, "查看表结构", nullptr, false);

    setAction(actionnewWindow, "新窗口", nullptr, false);

    setAction(actionscreen, "对当前窗口进行截图保存", "Ctrl+Alt+R", false);
    setAction(actionopeninexcel, "导出到Excel并打开当前文件", "Ctrl+Alt+E", false);
    setAction(actionmtime, "文件时间戳【修改时间】修改工具", nullptr, false);
    setAction(actionOKTools, "OK文件工具-新建-删除-刷新OK文件", nullptr, false);
    // This separate string replaces the tooltip QAction would otherwise derive from the action
    // text.
    actionOKTools->setToolTip(tr("一键创建/清除OK文件"));

    setAction(actionpreference, "首选项", nullptr, false);

    setAction(aboutOpen, "关于程序", "F1", false);
    setAction(actionaboutAuthor, "关于作者", "F2", false);
    setAction(actionwebsite, "官方网站", nullptr, false);
    setAction(actionmanual, "使用手册", nullptr, false);
    setAction(actiontipslist, "查看所有温馨提示", nullptr, false);
    setAction(actionAboutQt, "关于QT", nullptr, false);
    // An empty status tip means hovering this action writes nothing to the status bar.
    actionAboutQt->setStatusTip(QString());

    currentOpenFilePathLineText->setToolTip(tr("复制文件路径到这里,按下回车即可加载文件!!!"));
    pushButtonOpenFile->setText(tr("打开文件"));
    labelSendCode->setText(tr("发送方代码:"));
    labelSendInfo->setText(tr("发送方信息:"));
    labelRecCode->setText(tr("接收方代码:"));
    labeTRecInfo->setText(tr("接收方信息:"));
    labelUseIni->setText(tr("使用的配置:"));
    labelFileType->setText(tr("文件类型:"));
    labelFileDescribe->setText(tr("文件描述:"));
    labelFileTransferDate->setText(tr("传递日期:"));
    pushButtonOpenFile_2->setText(tr("文件检查"));

    pushButtonPreSearch->setText(tr("向上搜索"));
    // richParagraphs turns the one translated sentence into an html tooltip with a single
    // paragraph.
    pushButtonPreSearch->setToolTip(
        richParagraphs({tr("从你当前光标所在单元格开始向上全文件搜索文件内容...")}));
    pushButtonNextSearch->setText(tr("向下搜索"));
    pushButtonNextSearch->setToolTip(
        richParagraphs({tr("从你当前光标所在单元格开始向下全文件搜索文件内容...")}));
    lineTextText_2->setToolTip(tr("这里输入字段的中文或者英文名都可以跳转"));
    // Runs of 34 and 33 plus signs, which are not translated, frame the tooltip as its first and
    // last paragraph. For example, the column jump tooltip becomes six <p> elements: plus34, four
    // translated lines, then plus33.
    const QString plus34(34, QLatin1Char('+'));
    const QString plus33(33, QLatin1Char('+'));
    pushButtonColumnJump->setText(tr("列左搜索"));
    pushButtonColumnJump->setToolTip(richParagraphs({plus34, tr("此功能用于快速跳转到你要查看的列"),
                                                     tr("将水平进度条滚动到搜索的列（向左搜索）"),
                                                     tr("请输入列标题跳转"), tr("支持输入列中文或者英文标题"), plus33}));
    pushButtonColumnJump_2->setText(tr("列右搜索"));
    pushButtonColumnJump_2->setToolTip(richParagraphs({plus34, tr("此功能用于快速跳转到你要查看的列"),
                                                       tr("将水平进度条滚动到搜索的列（向右搜索）"),
                                                       tr("请输入列标题跳转"), tr("支持输入列中文或者英文标题"),
                                                       plus33}));
    pushButtonRowJump->setText(tr("行跳转"));
    pushButtonRowJump->setToolTip(tr("此功能为快速行跳转功能,将垂直进度条滚动到输入的行"));
    pushButtonRowJump2->setText(tr("源文件行跳转"));
    // Unlike the tooltips above, this one is plain text. The seven entries, with 43 plus signs
    // above and below, are joined with '\n' so that each one starts a new line. The sentence is
    // wrapped by hand across entries, so rewording it means editing several strings together.
    const QString plus43(43, QLatin1Char('+'));
    pushButtonRowJump2->setToolTip(QStringList({plus43, tr("此功能为快速行跳转功能,将垂直进度条滚动到输"),
                                                tr("入的源文件行,比如你使用文本编辑器打开数据文"),
                                                tr("件,发现文件第100行内容有问题,你可以在这里直"),
                                                tr("接输入100跳转到该行（文件第100行并不是记录第"), tr("100行）"),
                                                plus43})
                                       .join(QLatin1Char('\n')));
    pushButtonExport->setText(tr("数据导出"));
    pushButtonExport->setToolTip(richParagraphs({tr("可以将数据导出到excel文件进行排序、筛选、统计分析...")}));

    pushButtonPageFirst->setText(tr("首页"));
    pushButtonPagePrevious->setText(tr("上一页"));
    pageText->setToolTip(tr("当前所在页,可以输入页码后点击“跳转”按钮前往输入的页"));
    pushButtonPageNext->setText(tr("下一页"));
    pushButtonPageLast->setText(tr("末页"));
    pushButtonGo->setText(tr("跳转"));
    pushButtonGo->setToolTip(tr("跳转到输入的页"));
    labelPageSize->setText(tr("（X万行/页）"));

    // The menu object names such as menu, menu_2 and menu_3 say nothing about content; these
    // titles are the only place that tells them apart.
    menuFile->setTitle(tr("文件"));
    menuEdit->setTitle(tr("编辑"));
    menu->setTitle(tr("行比对器"));
    menu_2->setTitle(tr("视图"));
    menufieldcheckmenu->setTitle(tr("数据增强校验"));
    menudbftools->setTitle(tr("DBF工具箱"));
    menu_4->setTitle(tr("数据过滤器"));
    menuspaceTrim->setTitle(tr("字符串空格修剪方式"));
    menu_5->setTitle(tr("代码页(编码)选择"));
    menuwindow->setTitle(tr("窗口"));
    menu_3->setTitle(tr("附加工具"));
    menuSetting->setTitle(tr("设置"));
    menuAbout->setTitle(tr("帮助"));
}

#ifndef DIALOGPREFERENCE_H
#define DIALOGPREFERENCE_H

#include <QDialog>
#include <QMap>
#include <QString>

class QCheckBox;
class QComboBox;
class QFont;
class QFontComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

class Ui_DialogPreference
{
public:
    QGroupBox *groupBox = nullptr;
    QComboBox *comboBox = nullptr;
    QLabel *label = nullptr;
    QGroupBox *groupBox_2 = nullptr;
    QLabel *label_2 = nullptr;
    QComboBox *comboBox_2 = nullptr;
    QLabel *label_3 = nullptr;
    QComboBox *comboBox_3 = nullptr;
    QLabel *label_4 = nullptr;
    QComboBox *comboBox_4 = nullptr;
    QCheckBox *checkBox = nullptr;
    QLabel *label_5 = nullptr;
    QFontComboBox *fontComboBox_2 = nullptr;
    QLabel *label_6 = nullptr;
    QFontComboBox *fontComboBox = nullptr;
    QLabel *label_7 = nullptr;
    QComboBox *comboBox_5 = nullptr;
    QPushButton *pushButton = nullptr;
    QPushButton *pushButton_2 = nullptr;

    void setupUi(QDialog *dialog);
};

// "首选项": edits the caller's two settings maps in place. Run it modal and read
// getSaveFlag() afterwards: true only when "应用设置" closed it.
//
// Keys of intSettings: "compresslevel", "defaultviewmode", "defaultnewfilemode",
// "defaultpagesizetype", "enablefieldcheck" (1 or 0), "standfontsize"; keys of
// fontSettings: "firstuifont", "firstrarecharactersfont".
class DialogPreference : public QDialog
{
    Q_OBJECT

public:
    DialogPreference(QMap<QString, int> *intSettings, QMap<QString, QString> *fontSettings,
                     QWidget *parent = nullptr);
    ~DialogPreference() override;

    bool getSaveFlag() const;

    // The compression levels of the chooser's entries, in order.
    static const QList<int> &compressLevels();

private slots:
    void on_comboBox_currentIndexChanged(int index);
    void on_comboBox_2_currentIndexChanged(int index);
    void on_comboBox_3_currentIndexChanged(int index);
    void on_comboBox_4_currentIndexChanged(int index);
    void on_comboBox_5_currentIndexChanged(int index);
    void on_checkBox_stateChanged(int state);
    void on_fontComboBox_currentFontChanged(const QFont &font);
    void on_fontComboBox_2_currentFontChanged(const QFont &font);
    void on_pushButton_clicked();
    void on_pushButton_2_clicked();

private:
    Ui_DialogPreference *ui;
    bool saveFlag = false;
    QMap<QString, int> *intSettings;
    QMap<QString, QString> *fontSettings;
};

#endif // DIALOGPREFERENCE_H

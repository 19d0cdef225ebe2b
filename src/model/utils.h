#ifndef UTILS_H
#define UTILS_H

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include "model/configfile.h"
#include "model/csvfiledefinition.h"
#include "model/dbffileconfig.h"
#include "model/dbffiledefinition.h"
#include "model/dictionary.h"
#include "model/fieldcheckitem.h"
#include "model/fixedfiledefinition.h"
#include "model/ofdcodeinfo.h"
#include "model/ofdfiledefinition.h"

class QObject;
class QTextCodec;
class DbfTable;
class DbfRowMap;

// Interface fonts chosen in Setting.ini; empty until the settings are read.
extern QString firstUIFontGlobal;
extern QString firstRareCharactersFontGlobal;
extern QString fontSizeStand;

// Static helpers of the whole program: configuration loaders, record decoders and
// encoders, and small general functions. Each group lives in its own source file.
class Utils
{
public:
    // ---- configuration folder and single OFD files (utils_config.cpp) ----
    static QString getConfigPath();
    // Points the loaders at another configuration folder (tests); empty restores the default.
    static void setConfigPathOverride(const QString &folder);
    static bool isDirExist(const QString &path);
    static bool isFileExist(const QString &path);
    static void load_OFDCodeInfo(QHash<QString, OFDCodeInfo> &codes);
    static void load_OFDDictionary(Dictionary &dictionary);
    static void load_OFDTipDictionary(QMap<QString, QMap<QString, QString>> &tips);
    static void load_OFDIndexFileDefinition(QHash<QString, QString> &entries);
    static void load_OFDLikeFileDefinition(QHash<QString, QString> &indexPatterns,
                                           QHash<QString, QString> &dataPatterns);

    // ---- layout loaders and rule parsing (utils_config.cpp) ----
    static fieldcheckitem parseStringtofieldcheckitem(const QString &rule, int fieldCount, bool *ok);
    // "fieldprimarylist": the 0-based field indexes, ascending, without repeats;
    // parts that are no number are skipped.
    static QList<unsigned int> parsePrimaryKeyList(const QString &value);
    // Condition and required-fields texts of each listable rule of the layout
    // (ruletext.cpp).
    static QList<QStringList> parseCheckItemListtoChineseList(OFDFileDefinition &layout);
    static QList<QStringList> parseCheckItemListtoChineseList(CsvFileDefinition &layout);
    static QList<QStringList> parseCheckItemListtoChineseList(FIXEDFileDefinition &layout);
    static void load_OFDDefinition(QList<ConfigFile<OFDFileDefinition>> &configs,
                                   QHash<QString, int> &versionIndex);
    static void load_CSVDefinition(QList<ConfigFile<CsvFileDefinition>> &configs,
                                   QHash<QString, Dictionary> &dictionaries,
                                   QMap<QString, QMap<QString, QString>> &tips);
    static void load_FIXEDDefinition(QList<ConfigFile<FIXEDFileDefinition>> &configs,
                                     QHash<QString, Dictionary> &dictionaries,
                                     QMap<QString, QMap<QString, QString>> &tips);
    static void load_DBFDefinition(QList<DbfFileConfig> &configs,
                                   QHash<QString, Dictionary> &dictionaries,
                                   QMap<QString, QMap<QString, QString>> &tips);

    // ---- record decoders and encoders (utils_codec.cpp) ----
    static QString qStringTrimRight(const QString &text);
    static QString qStringTrimLeft(const QString &text);
    static QString getFormatValuesFromofdFileContentQByteArrayList(QList<QByteArray> *records, OFDFileDefinition *layout,
                                                                  int compressLevel, int row, int field);
    static QString getOriginalValuesFromofdFileContentQByteArrayList(QList<QByteArray> *records, OFDFileDefinition *layout,
                                                                    int compressLevel, int row, int field);
    static QStringList getFormatRowValuesFromofdFileContentQByteArrayList(QList<QByteArray> *records,
                                                                         OFDFileDefinition *layout,
                                                                         int compressLevel, int row);
    static QString getFormatValuesFromfixedFileContentQStringList(QList<QByteArray> *records, FIXEDFileDefinition *layout,
                                                                 int compressLevel, int row, int field);
    static QString getOriginalValuesFromfixedFileContentQStringList(QList<QByteArray> *records, FIXEDFileDefinition *layout,
                                                                   int compressLevel, int row, int field);
    static QStringList getFormatRowValuesFromfixedFileContentQStringList(QList<QByteArray> *records,
                                                                        FIXEDFileDefinition *layout,
                                                                        int compressLevel, int row);
    // Besides values that do not fit the field, text whose bytes would hold a line
    // feed, a carriage return or a NUL is refused: the saved file would not read back.
    static bool updateOFDOrFixedFieldValue(const QString &type, int length, int decLength, int lengthType,
                                           QTextCodec *codec, const QString &value, QByteArray &out);
    static bool updateOFDOrFixedFieldValueFromRow(const QString &type, int length, int decLength, int rowBeginIndex,
                                                  int lengthType, QTextCodec *codec, const QString &value,
                                                  QByteArray &row);
    // The codec's bytes of text, false when a character would be written as a
    // substitute (the codec cannot hold it).
    static bool encodeWithoutSubstitutes(QTextCodec *codec, const QString &text, QByteArray *bytes);
    // The codec's text of bytes, false when the text would not encode back to the
    // same bytes or holds a byte the encoding does not define (bytes that are no
    // valid text in that encoding).
    static bool decodeWithoutLoss(QTextCodec *codec, const QByteArray &bytes, QString *text);
    static QStringList getOriginalRowCsvValuesFromcsvFileContentQStringList(QList<QByteArray> *records,
                                                                           CsvFileDefinition *layout,
                                                                           int compressLevel, int row);
    static QStringList getRowCsvValuesFromcsvFileContentQStringList(QList<QByteArray> *records,
                                                                   CsvFileDefinition *layout,
                                                                   int compressLevel, int row);
    // Value `column` of getRowCsvValuesFromcsvFileContentQStringList (empty when the
    // record has fewer values), splitting the record only up to that value and, where
    // the codec lets the separator be found in the bytes, decoding only that value.
    static QString getRowCsvValueFromcsvFileContentQStringList(QList<QByteArray> *records,
                                                              CsvFileDefinition *layout, int compressLevel,
                                                              int row, int column);
    static QString clearQuotes(const QString &value);
    static QStringList getFormatRowValuesFromdbfTableFile(DbfTable *table, DbfFileDefinition *layout, int row,
                                                         const DbfRowMap *rowMap, bool withDeletedFlag, int trimMode);
    static QString getFormatValuesFromdbfTableFile(DbfTable *table, DbfFileDefinition *layout, int row, int field,
                                                  const DbfRowMap *rowMap, int trimMode);

    // ---- general helpers (utils_general.cpp; setDefaultWindowFonts in utils_fonts.cpp) ----
    static QString getCompileDate();
    static QString CovertInt2ExcelCol(int column);
    static QString CovertDoubleQStringWithThousandSplit(const QString &text);
    static QString formatFileSize(qint64 bytes);
    static bool UpdateFileTime(const QString &path, const QDateTime &time);
    // The same for the open file `fd`, wherever its name stands.
    static bool UpdateFileTime(int fd, const QDateTime &time);
    static void sleep(unsigned int ms);
    static double CVCcal(const QList<QStringList> &rows);
    // Applies the configured interface fonts to a window or widget, as its style
    // sheet (set through the "styleSheet" property, so this library needs no widgets).
    // Rule sets the widget's style sheet held before its first font pass (such as
    // ".QFrame{border:...}") are kept after the font declarations.
    static void setDefaultWindowFonts(QObject *window, bool mainWindow = false);
    static void getFileListFromDir(const QString &folder, QStringList *out);
    static void getFileListFromDirSkipOkfile(const QString &folder, QStringList *out);
};

#endif // UTILS_H

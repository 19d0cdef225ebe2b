// A DBF table, with its memo file when the input holds a second part: the table
// reader, the code page, the choice of the DBF configuration, the row map of each
// record filter and the decoding of the records.

#include <QDir>

#include "fuzzsupport.h"
#include "loading/dbfconfigmatcher.h"
#include "loading/dbfrowindex.h"
#include "model/dbftable.h"
#include "model/utils.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::init();
    FuzzSupport::layouts();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> parts = FuzzSupport::parts(FuzzSupport::bytes(data, size), 2);
    const QByteArray &table = parts.at(0);
    // The memo file's kind follows the table's version byte: Visual FoxPro and FoxPro
    // tables have ".fpt" memos, dBase tables ".dbt".
    const uchar version = table.isEmpty() ? 0 : uchar(table.at(0));
    const bool foxPro = version == 0x30 || version == 0x31 || version == 0x32 || version == 0xF5 || version == 0xFB;
    QDir scratch(FuzzSupport::scratchFolder());
    scratch.remove(QStringLiteral("QUOTE20240102.FPT"));
    scratch.remove(QStringLiteral("QUOTE20240102.DBT"));
    if (parts.size() > 1)
        FuzzSupport::writeFile(foxPro ? QStringLiteral("QUOTE20240102.FPT") : QStringLiteral("QUOTE20240102.DBT"),
                               parts.at(1));
    const QString path = FuzzSupport::writeFile(QStringLiteral("QUOTE20240102.DBF"), table);

    DbfTable dbf;
    if (!dbf.open(path))
        return 0;
    DbfFileDefinition layout;
    layout.setEcoding(DbfConfigMatcher::settleCodepage(dbf));
    const QList<DbfFieldDefinition> fields = DbfConfigMatcher::fieldsOfTable(dbf);
    layout.setFieldList(fields);
    layout.setFieldCount(fields.size());
    QList<dbfMatchInfo> candidates =
        DbfConfigMatcher::findCandidates(FuzzSupport::layouts().dbf, QStringLiteral("QUOTE20240102.DBF"), fields);
    DbfConfigMatcher::sortCandidates(candidates);
    DbfConfigMatcher::chooserRows(candidates);
    if (!candidates.isEmpty())
        DbfConfigMatcher::applyCandidate(layout, FuzzSupport::layouts().dbf.at(candidates.first().configIndex),
                                         candidates.first());

    for (int filter = DbfRowIndexBuilder::AllRecords; filter <= DbfRowIndexBuilder::DeletedOnly; ++filter) {
        DbfRowMap rows;
        DbfRowIndexBuilder::build(dbf, filter, &rows);
        for (int row = 0; row < rows.size() && row < 64; ++row)
            Utils::getFormatRowValuesFromdbfTableFile(&dbf, &layout, row, &rows, true, row % 4);
    }
    // Straight through the records, every field and its descriptor as well.
    for (int index = 0; index < dbf.size() && index < 64; ++index) {
        if (!dbf.seek(index))
            break;
        const DbfRecord record = dbf.record();
        for (int field = 0; field < record.count(); ++field)
            record.field(field);
    }
    return 0;
}

// Required-field rules of the open file, applied to one decoded record.

#include "frame/mainwindow.h"

#include "checks/fieldcheckeval.h"

namespace
{
template <typename Definition>
void evaluateWith(const Definition &layout, const QStringList &row, QMap<int, QString> &failures, int separatorKind)
{
    const QList<fieldcheckitem> rules = layout.getFieldcheckList();
    if (rules.isEmpty())
        return;
    const auto fields = layout.getFieldList();
    FieldCheckEval::evaluate(
        rules, row,
        [&fields](int index) { return index >= 0 && index < fields.size() ? fields.at(index).getFieldDescribe() : QString(); },
        failures, separatorKind);
}
} // namespace

void MainWindow::checkRowFieldResult(QStringList &row, QMap<int, QString> &failures, int separatorKind)
{
    switch (currentOpenFileType) {
    case FileType::OfdFile:
        evaluateWith(ofdFileDefinition, row, failures, separatorKind);
        break;
    case FileType::CsvFile:
        evaluateWith(csvFileDefinition, row, failures, separatorKind);
        break;
    case FileType::FixedFile:
        evaluateWith(fixedFileDefinition, row, failures, separatorKind);
        break;
    default:
        // Index files, DBF tables and no file carry no required-field rules.
        break;
    }
}

#pragma once

#include <QByteArray>
#include <QString>

namespace lng {

// The compound-file container (OLE2) of Excel 97-2003 workbooks, from the compound module
// (lngcompound, on libgsf), loaded when a workbook is first read or written: programs that
// never touch one never load libgsf and the GLib stack under it.
struct CompoundFileBackend {
    // The workbook stream of a compound file held in memory; the cause when the file is
    // damaged, holds no workbook or one of an Excel version before 97.
    bool (*readWorkbookStream)(const QByteArray &file, QByteArray *stream, QString *error);
    // A new compound file at `path` holding `stream` as its workbook.
    bool (*writeWorkbookFile)(const QString &path, const QByteArray &stream, QString *error);
};

inline constexpr char CompoundFileSymbol[] = "lngCompoundFileBackend";
using CompoundFileEntry = const CompoundFileBackend *(*)();

// The module, loaded on first use; null when it cannot be, with the cause in `error`.
const CompoundFileBackend *compoundFiles(QString *error);

} // namespace lng

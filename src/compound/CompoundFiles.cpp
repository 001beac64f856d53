// The compound module: OLE2 containers through libgsf, for the workbook reader and writer.
#include "Gsf.h"
#include "exchange/CompoundFile.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>

#include <QFile>

namespace lng {
namespace {

// Stores the cause only when the caller asked for one and always answers false, so callers can
// write return fail(...).
bool fail(QString *error, const QString &cause)
{
    if (error)
        *error = cause;
    return false;
}

bool readWorkbookStream(const QByteArray &file, QByteArray *bytes, QString *error)
{
    gsf::ensureInitialised();
    // The memory input reads the QByteArray's bytes in place, and FALSE tells libgsf not to free
    // them; file stays alive for the whole function.
    gsf::Ptr<GsfInput> input(gsf_input_memory_new(reinterpret_cast<const guint8 *>(file.constData()), file.size(), FALSE));
    GError *gerror = nullptr;
    gsf::Ptr<GsfInfile> ole(input ? gsf_infile_msole_new(input.get(), &gerror) : nullptr);
    // The library's own error text is dropped; a failed open gives the single message below.
    g_clear_error(&gerror);
    if (!ole)
        return fail(error, QStringLiteral("the file is damaged: its compound-file structure cannot be read"));
    gsf::Ptr<GsfInput> stream(gsf_infile_child_by_name(ole.get(), "Workbook"));
    // Without a "Workbook" stream, a "Book" stream gets the older-version message and anything
    // else gets "no workbook".
    if (!stream) {
        gsf::Ptr<GsfInput> older(gsf_infile_child_by_name(ole.get(), "Book"));
        return fail(error, older ? QStringLiteral("the workbook is of an Excel version before 97; save it as an Excel 97-2003 workbook")
                                 : QStringLiteral("the file holds no workbook"));
    }
    const gsf_off_t size = gsf_input_size(stream.get());
    // A negative size is an error, and a stream cannot be larger than the whole file it came from.
    if (size < 0 || size > file.size())
        return fail(error, QStringLiteral("the file is damaged: its workbook stream has an impossible size"));
    bytes->resize(static_cast<qsizetype>(size));
    // A zero-size stream skips the read and answers an empty workbook.
    if (size > 0 && !gsf_input_read(stream.get(), static_cast<std::size_t>(size), reinterpret_cast<guint8 *>(bytes->data())))
        return fail(error, QStringLiteral("the workbook is truncated: its stream ends before its stated size"));
    return true;
}

bool writeWorkbookFile(const QString &path, const QByteArray &stream, QString *error)
{
    gsf::ensureInitialised();
    GError *gerror = nullptr;
    gsf::Ptr<GsfOutput> sink(gsf_output_stdio_new(QFile::encodeName(path).constData(), &gerror));
    if (!sink) {
        if (error)
            *error = gerror ? QString::fromUtf8(gerror->message) : QStringLiteral("cannot create the file");
        g_clear_error(&gerror);
        return false;
    }
    // The inner scope releases the container and its child before the sink is closed below. ok
    // needs the write, then the child's close, then the container's close, each succeeding in that
    // order.
    bool ok = false;
    {
        gsf::Ptr<GsfOutfile> ole(gsf_outfile_msole_new(sink.get()));
        gsf::Ptr<GsfOutput> workbook(gsf_outfile_new_child(ole.get(), "Workbook", FALSE));
        ok = ole && workbook
             && gsf_output_write(workbook.get(), static_cast<std::size_t>(stream.size()), reinterpret_cast<const guint8 *>(stream.constData()))
             && gsf_output_close(workbook.get()) && gsf_output_close(GSF_OUTPUT(ole.get()));
    }
    // The sink is closed if the container's close did not close it, and a failure there also makes
    // ok false.
    if (!gsf_output_is_closed(sink.get()))
        ok = gsf_output_close(sink.get()) && ok;
    // An error recorded on the sink takes the place of any earlier text.
    if (const GError *sinkError = gsf_output_error(sink.get()); sinkError && error)
        *error = QString::fromUtf8(sinkError->message);
    if (!ok && error && error->isEmpty())
        *error = QStringLiteral("cannot write the file");
    return ok;
}

const CompoundFileBackend kBackend {readWorkbookStream, writeWorkbookFile};

} // namespace
} // namespace lng

// C linkage and default visibility export this function under its plain name; it answers the
// address of the static backend table.
extern "C" __attribute__((visibility("default"))) const lng::CompoundFileBackend *lngCompoundFileBackend()
{
    return &lng::kBackend;
}

/*
 * Decodes PO text bytes in the character set the file names. A UTF-8 name, in either spelling, is
 * decoded by Qt and opens no iconv handle. Any other name opens an iconv conversion to UTF-8 once,
 * and an unknown name leaves m_cd at (iconv_t)-1, which both isValid and the destructor test.
 * poHeaderCharset pulls the name out of a Content-Type value so it can be given to the
 * constructor.
 */
#include "CharsetDecoder.h"

#include <QStringDecoder>

#include <iconv.h>

#include <cerrno>
#include <cstring>

namespace lng {

CharsetDecoder::CharsetDecoder(const QByteArray &charset) : m_charset(charset)
{
    const QByteArray name = charset.toUpper();
    // Matched without regard to case, so only "UTF-8" and "UTF8" take the Qt path.
    m_utf8 = name == "UTF-8" || name == "UTF8";
    if (!m_utf8)
        m_cd = iconv_open("UTF-8", charset.constData());
}

CharsetDecoder::~CharsetDecoder()
{
    if (m_cd != reinterpret_cast<void *>(-1))
        iconv_close(static_cast<iconv_t>(m_cd));
}

bool CharsetDecoder::decode(const char *bytes, QString *text)
{
    const std::size_t size = std::strlen(bytes);
    if (m_utf8) {
        // Stateless, with no replacement on error: any invalid byte sets hasError, and the text is
        // refused.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        *text = utf8.decode(QByteArrayView(bytes, static_cast<qsizetype>(size)));
        return !utf8.hasError();
    }
    if (!isValid())
        return false;
    auto cd = static_cast<iconv_t>(m_cd);
    // Resets the shift state, so a failed or stateful earlier text cannot affect this one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr); // a fresh start for every text
    // Four output bytes per input byte plus 16; a 10-byte text gets a 56-byte buffer.
    QByteArray out(static_cast<qsizetype>(size * 4 + 16), Qt::Uninitialized);
    char *in = const_cast<char *>(bytes);
    std::size_t inLeft = size;
    char *to = out.data();
    std::size_t outLeft = static_cast<std::size_t>(out.size());
    // The second call flushes any pending shift sequence. If either call fails (invalid or
    // incomplete input, or a full buffer), the whole text is refused.
    if (iconv(cd, &in, &inLeft, &to, &outLeft) == static_cast<std::size_t>(-1)
        || iconv(cd, nullptr, nullptr, &to, &outLeft) == static_cast<std::size_t>(-1))
        return false;
    *text = QString::fromUtf8(out.constData(), to - out.constData());
    return true;
}

QByteArray poHeaderCharset(const char *contentType)
{
    if (!contentType)
        return "UTF-8";
    const QByteArray value(contentType);
    // Searched in lower case but cut from the original, so the name keeps its case: "text/plain;
    // charset=ISO-8859-1" gives "ISO-8859-1". The 8 is the length of "charset=".
    const qsizetype at = value.toLower().indexOf("charset=");
    if (at < 0)
        return "UTF-8";
    QByteArray charset = value.mid(at + 8);
    const qsizetype end = charset.indexOf(';');
    if (end >= 0)
        charset.truncate(end);
    charset = charset.trimmed();
    // "CHARSET" is a template's placeholder, so it is treated like no name.
    return charset.isEmpty() || charset == "CHARSET" ? QByteArray("UTF-8") : charset;
}

} // namespace lng

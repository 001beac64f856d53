#pragma once

#include <QByteArray>
#include <QString>

namespace lng {

// Decodes the texts of a file that names its character set (a PO header's charset=) through
// iconv. Bytes that are not valid in that set are refused, never replaced.
class CharsetDecoder {
public:
    explicit CharsetDecoder(const QByteArray &charset);
    ~CharsetDecoder();
    CharsetDecoder(const CharsetDecoder &) = delete;
    CharsetDecoder &operator=(const CharsetDecoder &) = delete;

    // False when iconv knows no such character set.
    bool isValid() const { return m_utf8 || m_cd != reinterpret_cast<void *>(-1); }
    const QByteArray &charset() const { return m_charset; }
    // The text of `bytes`; false when they are not valid in the character set.
    bool decode(const char *bytes, QString *text);

private:
    QByteArray m_charset;
    bool m_utf8 = false;
    void *m_cd = reinterpret_cast<void *>(-1); // iconv_t
};

// The charset a PO header's Content-Type names, or "UTF-8" when it names none (a template's
// "CHARSET" included).
QByteArray poHeaderCharset(const char *contentType);

} // namespace lng

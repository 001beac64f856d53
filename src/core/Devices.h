#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace lng {

// Writes all of `bytes` to a device that may take them in parts; false, with the device's
// cause, when it stops taking them.
inline bool writeAll(QIODevice &device, const QByteArray &bytes, QString *error)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 taken = device.write(bytes.constData() + done, bytes.size() - done);
        if (taken <= 0) {
            if (error)
                *error = device.errorString();
            return false;
        }
        done += taken;
    }
    return true;
}

} // namespace lng

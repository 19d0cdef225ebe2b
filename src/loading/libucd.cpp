/*
 * Wraps the uchardet detector behind LibUcd; every method but init does nothing and answers empty
 * or false on a null handle. CharsetDetect runs one detection: feed the bytes, end the data, read
 * the answer, then reset the handle for reuse.
 */
#include "loading/libucd.h"

#include <cstring>

#include <uchardet/uchardet.h>

LibUcd::Handle LibUcd::init()
{
    return uchardet_new();
}

bool LibUcd::parse(Handle handle, const QByteArray &bytes)
{
    if (!handle)
        return false;
    return uchardet_handle_data(handle, bytes.constData(), static_cast<size_t>(bytes.size())) == 0;
}

void LibUcd::end(Handle handle)
{
    if (handle)
        uchardet_data_end(handle);
}

QString LibUcd::results(Handle handle)
{
    if (!handle)
        return QString();
    const char *name = uchardet_get_charset(handle);
    if (!name)
        return QString();
    // A zero-filled buffer cuts a longer name to 127 bytes and keeps it terminated.
    char buffer[128];
    std::memset(buffer, 0, sizeof buffer);
    std::strncpy(buffer, name, sizeof buffer - 1);
    return QString::fromLocal8Bit(buffer);
}

void LibUcd::reset(Handle handle)
{
    if (handle)
        uchardet_reset(handle);
}

void LibUcd::clear(Handle &handle)
{
    if (handle)
        uchardet_delete(handle);
    handle = nullptr;
}

QString LibUcd::CharsetDetect(Handle handle, const QByteArray &bytes)
{
    if (!handle)
        return QString();
    const bool parsed = parse(handle, bytes);
    end(handle);
    QString answer;
    if (parsed) {
        answer = results(handle);
        // A successful parse without a name gives ISO-8859-1; a failed parse gives an empty
        // string.
        if (answer.isEmpty())
            answer = QStringLiteral("ISO-8859-1");
    }
    reset(handle);
    return answer;
}

#pragma once
// What the fuzz targets share: a reader over the input bytes and the check that
// ends the run at a broken property (libFuzzer keeps the input as a finding).
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "broken property: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

// Takes values from the front of the input; past its end every value is zero or empty.
class FuzzInput
{
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    bool Empty() const { return m_pos >= m_size; }
    std::uint8_t Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }

    template <typename T>
    T Raw()
    {
        T value{};
        unsigned char bytes[sizeof(T)] = {};
        for (unsigned char& b : bytes) b = Byte();
        std::memcpy(&value, bytes, sizeof(T));
        return value;
    }

    // Bytes up to the next separator (taken, not returned) or the end.
    QByteArray Until(std::uint8_t separator)
    {
        const std::size_t start = m_pos;
        while (m_pos < m_size && m_data[m_pos] != separator) ++m_pos;
        QByteArray part(reinterpret_cast<const char*>(m_data + start), static_cast<qsizetype>(m_pos - start));
        if (m_pos < m_size) ++m_pos;
        return part;
    }

    QByteArray Rest()
    {
        QByteArray part(reinterpret_cast<const char*>(m_data + m_pos), static_cast<qsizetype>(m_size - m_pos));
        m_pos = m_size;
        return part;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

// Text from bytes: UTF-8 when the flag is clear, else raw UTF-16 units, so that
// any QChar (lone surrogates, NUL) can reach the code under test.
inline QString FuzzText(const QByteArray& bytes, bool utf16)
{
    if (!utf16) return QString::fromUtf8(bytes);
    QString text(bytes.size() / 2, Qt::Uninitialized);
    std::memcpy(text.data(), bytes.constData(), static_cast<size_t>(text.size()) * 2);
    return text;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

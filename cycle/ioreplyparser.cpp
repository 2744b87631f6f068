/*
 * Buffers received bytes and cuts replies out of them: append() compacts and fills, next() moves
 * m_pos past replies and rejected bytes.
 */
#include "cycle/ioreplyparser.h"

#include "app/serialcom.h"

#include <cstring>

int IOReplyParser::append(const char* bytes, int len)
{
    // freeSpace() counts from m_len, so room used by consumed replies returns only through this
    // move.
    if (m_pos > 0) {
        // Make room by moving the unconsumed tail to the front.
        std::memmove(m_buf, m_buf + m_pos, static_cast<size_t>(m_len - m_pos));
        m_len -= m_pos;
        m_pos = 0;
    }
    if (len <= 0 || !bytes)
        return 0;
    const int take = len < freeSpace() ? len : freeSpace();
    std::memcpy(m_buf + m_len, bytes, static_cast<size_t>(take));
    m_len += take;
    return take;
}

bool IOReplyParser::next(Frame& frame)
{
    while (m_len - m_pos >= FrameSize) {
        unsigned char* f = m_buf + m_pos;
        if (f[0] == 0x5F && f[7] == 0xF5 && f[6] == calcLRC(f, 6)) {
            frame.type = f[1];
            std::memcpy(frame.data, f + 2, 4);
            m_pos += FrameSize;
            return true;
        }
        // Only one byte goes, because a real reply may start inside the eight just rejected.
        ++m_pos;  // not a reply here: drop one byte and look again
    }
    const int rest = m_len - m_pos;
    if (m_pos > 0 && rest > 0)
        std::memmove(m_buf, m_buf + m_pos, static_cast<size_t>(rest));
    m_len = rest;
    m_pos = 0;
    return false;
}

#ifndef IOREPLYPARSER_H
#define IOREPLYPARSER_H

#include <cstdint>

// Receive side of the I/O board link: collects the bytes read from the port in a fixed 1024-byte
// buffer and cuts the board's 8-byte replies out of them:
//   0x5F, type, data 2, data 3, data 4, data 5, check, 0xF5
// where check is the 8-bit sum of the six bytes before it. A position that does not start a valid
// reply loses one byte and the search goes on from the next one, so noise, torn frames and a bad check
// byte cost only the broken bytes. Seven or fewer bytes that may still become a reply stay in the
// buffer until more arrive. No allocation after construction.
class IOReplyParser
{
public:
    enum { BufferSize = 1024, FrameSize = 8 };

    struct Frame
    {
        int type = 0;
        unsigned char data[4] = {0, 0, 0, 0};  // data bytes 2 to 5

        // Status reply (type 2): 10-bit input word and 10-bit board output word.
        int inputWord() const { return data[0] + (data[1] & 3) * 256; }
        int outputWord() const { return data[2] + (data[3] & 3) * 256; }
        // Value reply (types 3 and 4): signed 32-bit value, little-endian.
        int32_t value() const
        {
            return static_cast<int32_t>(static_cast<uint32_t>(data[0]) | (static_cast<uint32_t>(data[1]) << 8)
                                        | (static_cast<uint32_t>(data[2]) << 16)
                                        | (static_cast<uint32_t>(data[3]) << 24));
        }
    };

    // Copies up to freeSpace() bytes into the buffer and returns how many were taken; the caller keeps
    // the rest for the next call, so nothing is thrown away when a burst is larger than the buffer.
    int append(const char* bytes, int len);
    int freeSpace() const { return BufferSize - m_len; }
    // Bytes held that have not been consumed yet.
    int size() const { return m_len - m_pos; }

    // Finds the next valid reply, consumes its 8 bytes and returns true. Returns false when seven or
    // fewer bytes remain; those are moved to the front of the buffer.
    bool next(Frame& frame);

    void clear() { m_len = m_pos = 0; }

private:
    unsigned char m_buf[BufferSize];
    int m_len = 0;  // bytes filled
    int m_pos = 0;  // first byte not consumed yet
};

#endif // IOREPLYPARSER_H

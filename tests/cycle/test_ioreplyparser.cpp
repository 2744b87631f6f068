// Cutting the I/O board's 8-byte replies out of the received byte stream.

#include "cycle/ioreplyparser.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Builds one whole valid reply: start byte 0x5F, type, four data bytes, check byte, end byte 0xF5.
// The other helpers and the broken streams in the tests start from it.
Bytes reply(int type, int d2, int d3, int d4, int d5)
{
    Bytes f = {0x5F, static_cast<unsigned char>(type), static_cast<unsigned char>(d2),
               static_cast<unsigned char>(d3), static_cast<unsigned char>(d4), static_cast<unsigned char>(d5)};
    unsigned sum = 0;
    for (unsigned char b : f)
        sum += b;
    // The check byte is the sum of the first six bytes modulo 256. For type 3 with data FE FF FF
    // FF the sum is 0x45D, so 0x5D is stored.
    f.push_back(static_cast<unsigned char>(sum));
    f.push_back(0xF5);
    return f;
}

// Each word goes low byte first, so status(0x3FF, 0x155) carries the data bytes FF 03 55 01.
Bytes status(int in, int out)
{
    return reply(2, in & 0xFF, (in >> 8) & 0xFF, out & 0xFF, (out >> 8) & 0xFF);
}

Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

struct Parsed
{
    int type;
    int a;  // input word or value
    int b;  // output word
    bool operator==(const Parsed& o) const { return type == o.type && a == o.a && b == o.b; }
};

// Lets a failed EXPECT_EQ print the decoded fields instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Parsed& p)
{
    return os << "{" << p.type << "," << p.a << "," << p.b << "}";
}

// Feeds the bytes in pieces of the given sizes (the last piece repeats), the way a poll loop reads them:
// whatever the buffer does not take now is offered again after the next scan.
std::vector<Parsed> feed(IOReplyParser& parser, const Bytes& bytes, std::vector<size_t> pieces = {1 << 20})
{
    std::vector<Parsed> out;
    size_t pos = 0, piece = 0;
    while (pos < bytes.size()) {
        // The index stops at the last entry: with {3, 17, 1} the reads are 3, 17, 1, 1, 1 and so
        // on, cut to the bytes that are left.
        size_t len = std::min(pieces[std::min(piece++, pieces.size() - 1)], bytes.size() - pos);
        // append may take fewer bytes than offered, so the rest is offered again after next has
        // made room. This loop ends only because draining the parser frees space; an append that
        // kept returning 0 would hang the test.
        while (len > 0) {
            const int took = parser.append(reinterpret_cast<const char*>(bytes.data() + pos), static_cast<int>(len));
            pos += static_cast<size_t>(took);
            len -= static_cast<size_t>(took);
            IOReplyParser::Frame f;
            while (parser.next(f)) {
                // Only type 2 carries two words. Other types are recorded as one value with b set
                // to 0, so expected entries for them need that 0.
                if (f.type == 2)
                    out.push_back({2, f.inputWord(), f.outputWord()});
                else
                    out.push_back({f.type, f.value(), 0});
            }
        }
    }
    return out;
}

TEST(IOReplyParser, DecodesStatusAndValueReplies)
{
    IOReplyParser parser;
    const auto got = feed(parser, cat({status(0x3FF, 0x155), reply(3, 0xFE, 0xFF, 0xFF, 0xFF),
                                       reply(4, 0x78, 0x56, 0x34, 0x12),
                                       // bits above the 10-bit words are masked off
                                       reply(2, 0x01, 0xFE, 0x02, 0xFD)}));
    // Values are signed and low byte first: FE FF FF FF reads as -2. In the last reply 01 FE is
    // 0xFE01, which masked with 0x3FF gives 0x201, and 02 FD gives 0x102.
    const std::vector<Parsed> want = {{2, 0x3FF, 0x155}, {3, -2, 0}, {4, 0x12345678, 0}, {2, 0x201, 0x102}};
    EXPECT_EQ(got, want);
    EXPECT_EQ(parser.size(), 0);
}

TEST(IOReplyParser, SkipsBrokenBytesAndKeepsEveryValidReply)
{
    Bytes badCheck = status(5, 0);
    badCheck[6] ^= 0x01;
    Bytes badEnd = status(6, 0);
    badEnd[7] = 0x00;
    Bytes torn = status(7, 0);
    torn.resize(5);

    struct Case
    {
        const char* name;
        Bytes stream;
        std::vector<Parsed> want;
    };
    // In the torn case, eight bytes counted from the torn start reach into the next reply and end
    // on its 0x03, not 0xF5. The parser must then search again from a later byte: dropping all
    // eight would lose the good reply.
    const std::vector<Case> cases = {
        {"noise before a reply", cat({{0x00, 0x13, 0xF5, 0xFF, 0x02}, status(1, 2)}), {{2, 1, 2}}},
        {"bad check byte is not handled", cat({badCheck, status(1, 0)}), {{2, 1, 0}}},
        {"bad end byte is not handled", cat({badEnd, status(2, 0)}), {{2, 2, 0}}},
        {"torn reply followed by a whole one", cat({torn, status(3, 0)}), {{2, 3, 0}}},
        {"start byte in the noise right before a reply", cat({{0x5F, 0x5F, 0x02}, status(4, 1)}), {{2, 4, 1}}},
        {"reply begins inside a broken one", cat({{0x5F, 0x02, 0x00}, status(8, 8), {0xF5}, status(9, 9)}),
         {{2, 8, 8}, {2, 9, 9}}},
        {"unknown type consumed, neighbours kept", cat({status(1, 1), reply(9, 1, 2, 3, 4), status(2, 2)}),
         {{2, 1, 1}, {9, 0x04030201, 0}, {2, 2, 2}}},
    };
    for (const Case& c : cases) {
        IOReplyParser whole;
        EXPECT_EQ(feed(whole, c.stream), c.want) << c.name;
        // The same stream one byte per read gives the same replies.
        IOReplyParser bytewise;
        EXPECT_EQ(feed(bytewise, c.stream, {1}), c.want) << c.name << " (byte by byte)";
    }
}

TEST(IOReplyParser, SevenOrFewerBytesWaitForTheRest)
{
    const Bytes f = status(0x2AA, 0x0F);
    // Covers splits 1 to 7, each with a fresh parser. The call to next that finds no reply must
    // leave the partial one in place, or the second append could not complete it.
    for (size_t split = 1; split < f.size(); ++split) {
        IOReplyParser parser;
        parser.append(reinterpret_cast<const char*>(f.data()), static_cast<int>(split));
        IOReplyParser::Frame frame;
        EXPECT_FALSE(parser.next(frame)) << split;
        EXPECT_EQ(parser.size(), static_cast<int>(split)) << "kept bytes at split " << split;
        parser.append(reinterpret_cast<const char*>(f.data() + split), static_cast<int>(f.size() - split));
        ASSERT_TRUE(parser.next(frame)) << split;
        EXPECT_EQ(frame.inputWord(), 0x2AA);
        EXPECT_EQ(frame.outputWord(), 0x0F);
        EXPECT_FALSE(parser.next(frame));
    }
}

TEST(IOReplyParser, NoisyStreamLosesNoValidReply)
{
    // Random noise (without the start byte, so it cannot form a reply by chance) between valid replies,
    // read in random portions, including bursts larger than the buffer.
    std::mt19937 rng(1234);
    Bytes stream;
    std::vector<Parsed> want;
    for (int i = 0; i < 2000; ++i) {
        const int noise = static_cast<int>(rng() % 12);
        for (int k = 0; k < noise; ++k) {
            unsigned char b = static_cast<unsigned char>(rng());
            stream.push_back(b == 0x5F ? 0x60 : b);
        }
        if (rng() % 7 == 0) {  // a torn reply
            Bytes t = status(static_cast<int>(rng() % 1024), 0);
            // Keeps 1 to 7 bytes, so the reply is never whole and adds nothing to want.
            t.resize(1 + rng() % 7);
            stream.insert(stream.end(), t.begin(), t.end());
        }
        // Both words stay within 10 bits, so the parser's mask leaves them unchanged and they
        // compare equal to want.
        const int in = static_cast<int>(rng() % 1024), out = static_cast<int>(rng() % 1024);
        const Bytes s = status(in, out);
        stream.insert(stream.end(), s.begin(), s.end());
        want.push_back({2, in, out});
    }
    for (std::vector<size_t> pieces : {std::vector<size_t>{5000}, {3, 17, 1, 400, 2048, 9}, {1}}) {
        IOReplyParser parser;
        EXPECT_EQ(feed(parser, stream, pieces), want) << "first piece " << pieces[0];
    }
}

TEST(IOReplyParser, FullBufferTakesOnlyWhatFits)
{
    IOReplyParser parser;
    const Bytes junk(IOReplyParser::BufferSize + 100, 0x11);
    EXPECT_EQ(parser.append(reinterpret_cast<const char*>(junk.data()), static_cast<int>(junk.size())),
              IOReplyParser::BufferSize);
    EXPECT_EQ(parser.freeSpace(), 0);
    IOReplyParser::Frame f;
    EXPECT_FALSE(parser.next(f));
    // A scan without a match drops all but the last 7 bytes, which could still be the beginning of
    // an 8-byte reply. The space this frees is what lets feed go on after a full buffer.
    EXPECT_EQ(parser.size(), 7);
    EXPECT_EQ(parser.freeSpace(), IOReplyParser::BufferSize - 7);
}

}  // namespace

// libFuzzer entry for the TCP message parser: the input is cut into reads and
// fed to a message assembler exactly as a session does; every finished message
// is decoded and its record copied out. Limits are kept small so that
// oversize paths are reached too.

#include <QByteArray>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "NetCore/ctask_formdata.h"
#include "NetCore/recvassembler.h"
#include "NetCore/sci_execobj_recv.h"

namespace {

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

struct Finisher : RecvAssembler::Listener {
    void onHeader(SCI_ExecObj_Recv& m) override { (void)m.getNeedLength(); }
    void onBodyRead(SCI_ExecObj_Recv& m) override { (void)m.getNeedLength(); }
    void onComplete(const std::shared_ptr<SCI_ExecObj_Recv>& m) override
    {
        if (m->analysisIntegrality()) {
            const CTask_FormData rec = m->getFormData();
            for (const cv::Mat& img : rec.mats) {
                // Touch every pixel: an image must never reach past its bytes.
                volatile unsigned sum = 0;
                const size_t n = img.total() * img.elemSize();
                for (size_t i = 0; i < n; ++i)
                    sum = sum + img.data[i];
            }
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool once = [] {
        qInstallMessageHandler(quiet);
        SCI_ExecObj_Recv::setMaxImageSide(4096);
        return true;
    }();
    (void)once;
    if (size < 1)
        return 0;
    // The first byte chooses the read size, the rest is the byte stream.
    const int chunk = 1 + (data[0] % 64) * 17;
    const QByteArray stream(reinterpret_cast<const char*>(data + 1), int(size - 1));

    Finisher f;
    RecvAssembler a(1, &f);
    a.setMaxHeaderBytes(2048);
    a.setMaxBodyBytes(1 << 20);
    for (int i = 0; i < stream.size(); i += chunk) {
        if (a.feed(stream.mid(i, chunk)) != RecvAssembler::Ok)
            break;
    }

    // The multipart decoder on its own, with the program's boundary.
    CTask_FormData rec;
    SCI_ExecObj_Recv::analysisIntegrality_multipart("------------------------tcpservreactor", stream, rec);
    return 0;
}

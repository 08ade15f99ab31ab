// Random byte streams through the frame reader, with the checksum and XTEA switched on or off
// by the first input byte. Every frame must either be delivered within its bounds or be
// refused as a framing fault; nothing may read or write outside the message.
#include <cstddef>
#include <cstdint>

#include <framework/core/logger.h>
#include <framework/net/inputmessage.h>
#include <framework/net/protocol.h>
#include <framework/stdext/exception.h>

namespace {

class FuzzProtocol : public Protocol
{
public:
    void feed(const uint8* data, size_t size)
    {
        while(size >= 2) {
            recv(); // no connection: only resets the input message for the next frame
            uint16 frameSize = 0;
            try {
                frameSize = takeFrameHeader(data, 2);
            } catch(const stdext::exception&) {
                return;
            }
            data += 2;
            size -= 2;
            const uint16 available = static_cast<uint16>(frameSize < size ? frameSize : size);
            if(!takeFrameData(data, available))
                return;
            data += available;
            size -= available;
            // Read the delivered body to its end.
            InputMessage& message = *inputMessage();
            volatile uint8 sink = 0;
            while(!message.eof())
                sink = sink ^ message.getU8();
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if(size < 1)
        return 0;
    stdext::shared_object_ptr<FuzzProtocol> protocol(new FuzzProtocol);
    protocol->setXteaKey(0x01234567, 0x89ABCDEF, 0xFEDCBA98, 0x76543210);
    if(data[0] & 1)
        protocol->enableChecksum();
    if(data[0] & 2)
        protocol->enableXteaEncryption();
    protocol->feed(data + 1, size - 1);
    return 0;
}

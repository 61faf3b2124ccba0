// The messages between the service and the session holder: what goes out comes back the same, and what
// is out of range or not ours is refused (the holder runs as the desktop's user).
#include "platform/linux/wayland/holder_protocol.h"

#include <gtest/gtest.h>

namespace zarvo::wayland {
namespace {

TEST(HolderProtocolTest, EveryRequestAndEventComesBackAsItWasSent)
{
    const std::vector<HolderRequest> requests{
        PipeWireRemoteRequest{},      PointerMotion{"DP-1", 10.5, 719},
        PointerButton{0x111, true},   PointerScroll{-2.5, 30, true},
        PointerScrollSteps{true, -3}, KeyboardKey{30, false},
        StillPictureRequest{},        StillPictureDone{},
    };
    for (const HolderRequest &request : requests)
        EXPECT_EQ(decodeRequest(parseJson(encodeRequest(request).dump())), request) << encodeRequest(request).dump();

    const SessionDescription session{
        1, 4, {{"Meta-0", 35, QRect(0, 0, 1280, 720)}, {"Meta-1", 36, QRect(-800, 0, 800, 600)}}};
    const auto ready = std::get<SessionReady>(decodeEvent(parseJson(encodeEvent(SessionReady{session}).dump())));
    EXPECT_EQ(ready.session, session);
    EXPECT_EQ(std::get<SessionEnded>(decodeEvent(encodeEvent(SessionEnded{"closed"}))).reason, "closed");
    EXPECT_EQ(std::get<PipeWireRemoteReply>(decodeEvent(encodeEvent(PipeWireRemoteReply{}))).error, "");
    const auto still = std::get<StillPictureReply>(decodeEvent(encodeEvent(StillPictureReply{session.streams, ""})));
    EXPECT_EQ(still.streams, session.streams);
    // A still picture that could not be taken has no streams, only its reason.
    const auto failed = std::get<StillPictureReply>(decodeEvent(encodeEvent(StillPictureReply{{}, "no monitor"})));
    EXPECT_TRUE(failed.streams.isEmpty());
    EXPECT_EQ(failed.error, "no monitor");
    // A reason too long for the other side is cut, not lost.
    EXPECT_EQ(std::get<SessionEnded>(decodeEvent(encodeEvent(SessionEnded{QString(900, 'x')}))).reason.size(),
              kMaxReasonLength);
}

TEST(HolderProtocolTest, RequestsOutOfRangeOrNotOursAreRefused)
{
    const char *refused[] = {
        R"([])",
        R"({"type":"reboot"})",
        R"({"type":7})",
        R"({"type":"pointerMotion","connector":"../x","x":1,"y":1})",
        R"({"type":"pointerMotion","connector":"","x":1,"y":1})",
        R"({"type":"pointerMotion","connector":"Meta-0","x":-1,"y":1})",
        R"({"type":"pointerMotion","connector":"Meta-0","x":1})",
        R"({"type":"pointerMotion","connector":"Meta-0","x":"1","y":1})",
        R"({"type":"pointerButton","code":1,"pressed":true})",
        R"({"type":"pointerButton","code":272,"pressed":1})",
        R"({"type":"pointerButton","code":272.5,"pressed":true})",
        R"({"type":"pointerScroll","dx":1e9,"dy":0,"finish":false})",
        R"({"type":"pointerScrollSteps","horizontal":false,"steps":101})",
        R"({"type":"keyboardKey","code":0,"pressed":true})",
        R"({"type":"keyboardKey","code":768,"pressed":true})",
        R"({"type":"keyboardKey","code":18446744073709551615,"pressed":true})",
        R"({"type":"clipboardText","bytes":-1})",
        R"({"type":"clipboardText","bytes":16777217})",
    };
    for (const char *text : refused)
        EXPECT_THROW(decodeRequest(parseJson(std::string(text))), ProtocolError) << text;
}

TEST(HolderProtocolTest, EventsOutOfRangeOrNotOursAreRefused)
{
    const std::string stream = R"({"connector":"Meta-0","node":35,"x":0,"y":0,"width":1280,"height":720})";
    const auto ready = [](const std::string &streams) {
        return R"({"type":"ready","remoteDesktopVersion":1,"screenCastVersion":4,"streams":)" + streams + "}";
    };
    EXPECT_NO_THROW(decodeEvent(parseJson(ready("[" + stream + "]"))));
    std::string seventeen = "[" + stream;
    for (int index = 1; index < 17; ++index)
        seventeen += "," + stream;
    seventeen += "]";
    const std::string refused[] = {
        ready("[]"),
        ready(seventeen),
        ready(R"([{"connector":"Meta-0","node":0,"x":0,"y":0,"width":1280,"height":720}])"),
        ready(R"([{"connector":"Meta-0","node":4294967296,"x":0,"y":0,"width":1280,"height":720}])"),
        ready(R"([{"connector":"Meta-0","node":35,"x":0,"y":0,"width":0,"height":720}])"),
        ready(R"([{"connector":"Meta-0","node":35,"x":0,"y":0,"width":1280,"height":16385}])"),
        ready(R"([{"connector":"Meta-0","node":35,"x":-65537,"y":0,"width":1280,"height":720}])"),
        R"({"type":"ready","remoteDesktopVersion":-1,"screenCastVersion":4,"streams":[)" + stream + "]}",
        R"({"type":"ended","reason":")" + std::string(501, 'x') + R"("})",
        R"({"type":"ended"})",
        R"({"type":"pipewireRemote","error":null})",
        R"({"type":"stillPicture","streams":)" + seventeen + R"(,"error":""})",
        R"({"type":"stillPicture","error":""})",
    };
    for (const std::string &text : refused)
        EXPECT_THROW(decodeEvent(parseJson(text)), ProtocolError) << text;
}

}  // namespace
}  // namespace zarvo::wayland

// mbus decode, mbus scan.

#include <fstream>
#include <ostream>
#include <sstream>

#include "cli/cli_registry.h"
#include "mbus/mbus_decoder.h"
#include "mbus/mbus_frames.h"
#include "mbus/telegram_report.h"

namespace tess::cli {
namespace {

using namespace tess::mbus;

int runDecode(CliContext& c, CliArgs args)
{
    const bool json = takeFlag(args, "--json");
    if (args.size() != 1) {
        c.err << "usage: mbus decode FILE [--json]\n";
        return kUsage;
    }
    std::ifstream in(args[0], std::ios::binary);
    if (!in) {
        c.err << "error: cannot read " << args[0] << "\n";
        return kRefused;
    }
    std::ostringstream text;
    text << in.rdbuf();
    const HexParse hex = parseHexBytes(text.str());
    if (!hex.error.empty()) {
        c.err << "error: " << args[0] << ": " << hex.error << "\n";
        return kRefused;
    }
    if (hex.bytes.empty()) {
        c.err << "error: " << args[0] << ": no bytes\n";
        return kRefused;
    }
    bool refused = false;
    int number = 0;
    for (const FramePiece& piece : splitFrames(hex.bytes)) {
        if (!piece.isFrame) {
            c.err << "error: " << args[0] << ": byte " << piece.offset << " (" << piece.bytes.size()
                  << " bytes): " << piece.error << "\n";
            refused = true;
            continue;
        }
        const DecodedTelegram t = decodeTelegram(piece.bytes);
        ++number;
        if (json)
            c.out << telegramJson(t) << "\n";
        else
            c.out << "Telegram " << number << ":\n" << telegramText(t);
    }
    return refused ? kRefused : kDone;
}

int runMbus(CliContext& c, const CliArgs& argsIn)
{
    CliArgs args = argsIn;
    if (args.empty()) {
        c.err << "usage: mbus decode FILE [--json] | mbus scan --ip A.B.C.D ...\n";
        return kUsage;
    }
    const std::string sub = args[0];
    args.erase(args.begin());
    if (sub == "decode") return runDecode(c, args);
    c.err << "error: unknown mbus command '" << sub << "'\n";
    return kUsage;
}

const CliRegistrar kMbus{{"mbus",
                          "mbus decode FILE [--json] | mbus scan (--ip A.B.C.D | --serial PORT) ...",
                          runMbus}};

} // namespace
} // namespace tess::cli

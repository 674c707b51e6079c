// SPDX-License-Identifier: GPL-3.0-or-later
// sax-floor FILE: one bare pass of libxml2's SAX parser over FILE, as the catalog reader drives
// it (the same handlers, every one empty; the same options; the file fed in the same blocks,
// each request of the parser filled whole), so that its CPU time is the floor under opening
// a catalog (see bench/compare.sh). Exits 1 if the parser finds the file not well formed.

#include <libxml/parser.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kBlock = std::size_t(1) << 20; // the catalog reader's block

// The file a block at a time, handed on in the pieces the parser asks for.
struct Input {
    int fd = -1;
    std::vector<char> block = std::vector<char>(kBlock);
    std::size_t at = 0;
    std::size_t size = 0;
    bool failed = false;

    int read(char* data, int wanted) {
        int filled = 0;
        while (filled < wanted) {
            if (at == size && !refill())
                break;
            const auto take = std::min<std::size_t>(std::size_t(wanted - filled), size - at);
            std::memcpy(data + filled, block.data() + at, take);
            at += take;
            filled += int(take);
        }
        return failed ? -1 : filled;
    }
    bool refill() {
        at = 0;
        size = 0;
        while (size < kBlock) {
            const ssize_t got = ::read(fd, block.data() + size, kBlock - size);
            if (got < 0)
                failed = true;
            if (got <= 0)
                break;
            size += std::size_t(got);
        }
        return size > 0;
    }
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: sax-floor FILE\n");
        return 2;
    }
    Input input;
    input.fd = ::open(argv[1], O_RDONLY | O_CLOEXEC);
    if (input.fd < 0) {
        std::perror(argv[1]);
        return 2;
    }
    xmlSAXHandler handler;
    std::memset(&handler, 0, sizeof handler);
    handler.initialized = XML_SAX2_MAGIC;
    handler.startElementNs = [](void*, const xmlChar*, const xmlChar*, const xmlChar*, int,
                                const xmlChar**, int, int, const xmlChar**) {
    };
    handler.endElementNs = [](void*, const xmlChar*, const xmlChar*, const xmlChar*) {
    };
    handler.characters = [](void*, const xmlChar*, int) {
    };
    handler.ignorableWhitespace = handler.characters;
    handler.cdataBlock = [](void*, const xmlChar*, int) {
    };
    handler.comment = [](void*, const xmlChar*) {
    };
    handler.processingInstruction = [](void*, const xmlChar*, const xmlChar*) {
    };
    handler.reference = [](void*, const xmlChar*) {
    };
    handler.entityDecl = [](void*, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) {
    };
    handler.serror = [](void*, xmlErrorPtr) {
    };
    xmlParserCtxtPtr parser = xmlCreateIOParserCtxt(
        &handler, nullptr,
        [](void* context, char* buffer, int size) {
            return static_cast<Input*>(context)->read(buffer, size);
        },
        nullptr, &input, XML_CHAR_ENCODING_NONE);
    if (parser == nullptr)
        return 2;
    xmlCtxtUseOptions(parser, XML_PARSE_HUGE | XML_PARSE_NONET);
    xmlParseDocument(parser);
    const bool wellFormed = parser->wellFormed != 0;
    xmlFreeParserCtxt(parser);
    ::close(input.fd);
    return wellFormed ? 0 : 1;
}

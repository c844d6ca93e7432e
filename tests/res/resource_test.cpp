// The resources of the built Kestrune.exe and kestrune-cli.exe, read back
// from the program files and decoded field by field: the dialog templates
// against the layout tables that the other front ends use, and the string
// table, icon group, version and manifests against what each program must
// carry.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "kestrune_version.h"
#include "ui/dialog_templates.h"
#include "ui/resource.h"

namespace {

// MAKELANGID puts the sublanguage above the low ten bits: 3 << 10 | 9 is 0x0C09, or 3081. US
// English is 1 << 10 | 9, which is 0x0409, or 1033.
constexpr WORD LANGUAGE_AUSTRALIA = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_AUS);
constexpr WORD LANGUAGE_US = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

using tcBytes = std::vector<std::uint8_t>;

// Owns one program file mapped for reading its resources. Test Loaded() before asking for a
// resource, as the constructor reports no failure by itself.
class tcProgram {
public:
    explicit tcProgram(std::string path) {
        // LoadLibraryEx expects backslashes, so a path spelled with forward slashes is converted
        // first.
        std::replace(path.begin(), path.end(), '/', '\\');
        // Mapped as data, the program runs no code and its imports are not resolved, so the test
        // need not match its architecture. The handle serves for resource calls, not for finding
        // functions.
        m_module = LoadLibraryExA(path.c_str(), nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    }
    ~tcProgram() {
        if (m_module) {
            FreeLibrary(m_module);
        }
    }
    // A copy would hold the same handle and free the module a second time.
    tcProgram(const tcProgram&) = delete;
    tcProgram& operator=(const tcProgram&) = delete;

    bool Loaded() const { return m_module != nullptr; }

    // The resource's bytes in exactly that language; empty when it is not there.
    tcBytes Resource(LPCSTR type, int id, WORD language) const {
        const HRSRC found = FindResourceExA(m_module, type, MAKEINTRESOURCEA(id), language);
        if (!found) {
            return {};
        }
        // LockResource gives a pointer into the mapped module. The bytes are copied out, so the
        // result stays valid after the module is freed.
        const auto* bytes =
            static_cast<const std::uint8_t*>(LockResource(LoadResource(m_module, found)));
        return tcBytes(bytes, bytes + SizeofResource(m_module, found));
    }

private:
    HMODULE m_module = nullptr;
};

// A name or a number, as templates store classes, menus and control texts.
struct tcNameOrId {
    std::string name;
    int id = -1; // -1: a name, or nothing when the name is empty
    // Both fields are compared, so the number 5 and the text "5" are different values.
    bool operator==(const tcNameOrId&) const = default;
};

// gtest uses this to print a mismatch: a number as #128, a name in quotes.
std::ostream& operator<<(std::ostream& out, const tcNameOrId& value) {
    return value.id >= 0 ? out << "#" << value.id : out << '"' << value.name << '"';
}

// Reads the little-endian fields of a resource, failing the test on a short one.
class tcReader {
public:
    // The reader keeps a reference, so the vector must outlive it. The end is clamped to the
    // vector's size, while positions stay counted from the vector's start, which Align4 relies on.
    explicit tcReader(const tcBytes& bytes, std::size_t from = 0, std::size_t to = SIZE_MAX)
        : m_bytes(bytes), m_pos(from), m_end(std::min(to, bytes.size())) {}

    std::uint16_t Word() {
        Need(2);
        const auto value = static_cast<std::uint16_t>(m_bytes[m_pos] | m_bytes[m_pos + 1] << 8);
        m_pos += 2;
        return value;
    }
    std::uint32_t DWord() {
        // The low half is read in a statement of its own: the operands of | have no fixed order of
        // evaluation, and two Word() calls in one expression could swap the halves.
        const std::uint32_t low = Word();
        return low | static_cast<std::uint32_t>(Word()) << 16;
    }
    std::int16_t Short() { return static_cast<std::int16_t>(Word()); }
    std::uint8_t Byte() {
        Need(1);
        return m_bytes[m_pos++];
    }
    // A NUL-terminated UTF-16 text; the program's texts are all ASCII.
    std::string Text() {
        std::string text;
        // The terminating NUL is consumed too, leaving the position on the field after the text. A
        // unit outside ASCII becomes '?', so it shows up as a mismatch.
        for (std::uint16_t c = Word(); c != 0; c = Word()) {
            text += c < 0x80 ? static_cast<char>(c) : '?';
        }
        return text;
    }
    tcNameOrId NameOrId() {
        // The first word decides the form: 0xFFFF announces a number in the next word, 0 means
        // nothing is there, and anything else is already the first character of a name.
        const std::uint16_t first = Word();
        if (first == 0xFFFF) {
            return {"", Word()};
        }
        if (first == 0) {
            return {};
        }
        // Step back over that character so that Text() reads the name from its beginning.
        m_pos -= 2;
        return {Text()};
    }
    // Rounds up to a multiple of four from the start of the bytes: 5 becomes 8, and 8 stays. It
    // makes no bounds check, so the position may pass the end; the next read of a field then
    // throws.
    void Align4() { m_pos = (m_pos + 3) & ~std::size_t{3}; }
    void Skip(std::size_t count) {
        Need(count);
        m_pos += count;
    }
    std::size_t Pos() const { return m_pos; }
    bool AtEnd() const { return m_pos >= m_end; }

private:
    void Need(std::size_t count) const {
        if (m_pos + count > m_end) {
            // gtest catches the exception and reports the test as failed, so a short resource ends
            // its test instead of giving made-up fields.
            throw std::runtime_error("resource is short: " + std::to_string(count) +
                                     " bytes wanted at offset " + std::to_string(m_pos));
        }
    }

    const tcBytes& m_bytes;
    std::size_t m_pos;
    std::size_t m_end;
};

// Templates store the predefined classes as these numbers. The progress bar comes from the common
// controls library and is stored by name, given here in lower case because ExpectDialog lowers the
// name it reads.
tcNameOrId ControlClass(tcControlClass controlClass) {
    switch (controlClass) {
    case tcControlClass::Button: return {"", 0x0080};
    case tcControlClass::Edit: return {"", 0x0081};
    case tcControlClass::Static: return {"", 0x0082};
    case tcControlClass::Progress: return {"msctls_progress32"};
    }
    // Reached only by a value outside the cases above; the empty result matches no class that has
    // a number or a name.
    return {};
}

// Each read both checks a field and moves to the next, so the calls must keep the order of the
// DIALOGEX layout. The ASSERTs leave this function only; the caller goes on with its next dialog.
void ExpectDialog(const tcBytes& bytes, const tcDialogTemplate& expected) {
    ASSERT_FALSE(bytes.empty()) << "no dialog " << expected.id << " in language 3081";
    tcReader in(bytes);
    EXPECT_EQ(in.Word(), 1) << "DIALOGEX version";
    EXPECT_EQ(in.Word(), 0xFFFF) << "DIALOGEX signature";
    EXPECT_EQ(in.DWord(), 0u) << "help id";
    EXPECT_EQ(in.DWord(), expected.exStyle);
    EXPECT_EQ(in.DWord(), expected.style);
    const std::uint16_t count = in.Word();
    // The loop below walks the expected controls, so a different count must stop here, before
    // fields are read as belonging to the wrong control.
    ASSERT_EQ(count, expected.controls.size());
    // The dialog's own x and y, followed by its size.
    EXPECT_EQ(in.Short(), 0);
    EXPECT_EQ(in.Short(), 0);
    EXPECT_EQ(in.Short(), expected.width);
    EXPECT_EQ(in.Short(), expected.height);
    EXPECT_EQ(in.NameOrId(), tcNameOrId{}) << "menu";
    EXPECT_EQ(in.NameOrId(), tcNameOrId{}) << "window class";
    EXPECT_EQ(in.Text(), expected.caption);
    // The font fields from here to the face name are present only in a template whose style
    // includes DS_SETFONT; without it, the controls would follow the caption directly.
    EXPECT_EQ(in.Word(), expected.fontPointSize);
    EXPECT_EQ(in.Word(), 0) << "font weight";
    EXPECT_EQ(in.Byte(), 0) << "italic";
    EXPECT_EQ(in.Byte(), 1) << "character set";
    EXPECT_EQ(in.Text(), expected.fontName);

    for (const tcControlTemplate& control : expected.controls) {
        SCOPED_TRACE("control " + std::to_string(&control - expected.controls.data() + 1) + " '" +
                     std::string(control.text) + "'");
        // Each control starts on a four-byte boundary. The variable-length texts before it can end
        // at any even offset, so up to two bytes of padding are passed over.
        in.Align4();
        EXPECT_EQ(in.DWord(), 0u) << "help id";
        EXPECT_EQ(in.DWord(), 0u) << "extended style";
        EXPECT_EQ(in.DWord(), control.style);
        EXPECT_EQ(in.Short(), control.x);
        EXPECT_EQ(in.Short(), control.y);
        EXPECT_EQ(in.Short(), control.width);
        EXPECT_EQ(in.Short(), control.height);
        EXPECT_EQ(in.DWord(), static_cast<std::uint32_t>(control.id));
        // Class names are case-insensitive, and windres stores them in
        // capitals.
        tcNameOrId controlClass = in.NameOrId();
        // A class stored as a number has an empty name, so this leaves it alone. The cast to
        // unsigned char is there because tolower is undefined for negative values.
        std::transform(
            controlClass.name.begin(), controlClass.name.end(), controlClass.name.begin(),
            [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
        EXPECT_EQ(controlClass, ControlClass(control.controlClass));
        // A control that shows an icon stores the icon's resource number in the place of its text.
        const tcNameOrId text = control.iconId != 0 ? tcNameOrId{"", control.iconId}
                                                    : tcNameOrId{std::string(control.text)};
        EXPECT_EQ(in.NameOrId(), text);
        // The length of the extra data: zero means no bytes follow, so the next control comes
        // right after the alignment.
        EXPECT_EQ(in.Word(), 0) << "creation data";
    }
    // No Align4 follows the last control, so even padding bytes left after it would fail here.
    EXPECT_TRUE(in.AtEnd());
}

// One node of a version resource: a key, its value and its children.
struct tcVersionNode {
    std::string key;
    // Filled for a binary value; stays empty for a text node and for a node that only groups
    // children.
    tcBytes value;
    std::string text; // the value of a text node
    std::vector<tcVersionNode> children;

    // Looks at direct children only and matches the key exactly. The pointer is into this node, so
    // the node must stay alive and unchanged while it is used.
    const tcVersionNode* Child(const std::string& name) const {
        for (const auto& child : children) {
            if (child.key == name) {
                return &child;
            }
        }
        return nullptr;
    }
};

// Reads the node at offset `at` and, by recursion, all below it. The whole resource is passed down
// rather than a slice, so that alignment is always counted from the resource's start.
tcVersionNode ReadVersionNode(const tcBytes& bytes, std::size_t at) {
    tcReader in(bytes, at);
    // Covers the header, key, value and children of this node, but not the padding that follows
    // it.
    const std::uint16_t length = in.Word();
    const std::uint16_t valueLength = in.Word();
    const std::uint16_t type = in.Word();
    tcVersionNode node{in.Text(), {}, {}, {}};
    in.Align4();
    // A text value's length counts characters, not bytes, so the text is read up to its NUL
    // instead. With length 0 there is no text, and reading one would eat into the first child.
    if (type == 1 && valueLength != 0) {
        node.text = in.Text();
    } else {
        node.value.assign(bytes.begin() + static_cast<std::ptrdiff_t>(in.Pos()),
                          bytes.begin() + static_cast<std::ptrdiff_t>(in.Pos() + valueLength));
        in.Skip(valueLength);
    }
    in.Align4();
    // Children fill the rest of the node's length, each beginning on a four-byte boundary.
    while (in.Pos() < at + length) {
        node.children.push_back(ReadVersionNode(bytes, in.Pos()));
        // The recursive call has its own reader, so this one still stands at the child's start.
        // The child's length is read again to step over it: a child of 46 bytes at offset 40 ends
        // at 86, and the next begins at 88.
        tcReader child(bytes, in.Pos());
        in.Skip(child.Word());
        in.Align4();
    }
    return node;
}

// What sets each program's resources apart.
struct tcProgramFacts {
    const char* path;
    const char* description; // the version's FileDescription
    const char* fileName;    // its InternalName and OriginalFilename
};

const tcProgramFacts DIALOG_PROGRAM = {
    KESTRUNE_PROGRAM, "Extract ARCH3D.BSA and DAGGER.SND from PACKED.DAT in the Arena2 folder.",
    "Kestrune.exe"};
const tcProgramFacts CONSOLE_PROGRAM = {
    KESTRUNE_CLI_PROGRAM, "Extract ARCH3D.BSA and DAGGER.SND from PACKED.DAT, on the command line.",
    "kestrune-cli.exe"};
// Pointers rather than copies, because Resources::Of tells the programs apart by address.
const tcProgramFacts* const PROGRAMS[] = {&DIALOG_PROGRAM, &CONSOLE_PROGRAM};

// What the manifests of both programs say.
const char* const MANIFEST_BASICS[] = {
    R"(manifestVersion="1.0")",
    R"(standalone="yes")",
    R"(version="1.0.0.0")",
    // Not a legacy program: Windows redirects no write into a protected
    // folder to the VirtualStore, and asks for no elevation.
    R"(<requestedExecutionLevel level="asInvoker" uiAccess="false"/>)",
};

std::size_t CountOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    // The search resumes one character after each match, so overlapping matches count too: "aa" is
    // found twice in "aaa".
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// gtest makes a new fixture for each test, so both programs are mapped afresh every time. The
// members are built before SetUp, and a failed ASSERT there keeps the test body from running on a
// missing module.
class Resources : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(program.Loaded()) << "cannot load " << KESTRUNE_PROGRAM;
        ASSERT_TRUE(console.Loaded()) << "cannot load " << KESTRUNE_CLI_PROGRAM;
    }
    const tcProgram& Of(const tcProgramFacts& facts) const {
        // Compares addresses, not contents: pass DIALOG_PROGRAM itself, since a copy of it would
        // select the console program.
        return &facts == &DIALOG_PROGRAM ? program : console;
    }

    tcProgram program{DIALOG_PROGRAM.path};
    tcProgram console{CONSOLE_PROGRAM.path};
};

TEST_F(Resources, DialogTemplatesMatchTheLayoutTables) {
    for (const tcDialogTemplate* dialog : {&MAIN_DIALOG_TEMPLATE, &ABOUT_DIALOG_TEMPLATE}) {
        SCOPED_TRACE("dialog " + std::to_string(dialog->id));
        // A missing dialog comes back as empty bytes, which ExpectDialog reports as its first
        // failure.
        ExpectDialog(program.Resource(RT_DIALOG, dialog->id, LANGUAGE_AUSTRALIA), *dialog);
    }
}

TEST_F(Resources, StringTableHoldsTheAboutEntryOnly) {
    // Strings come in blocks of sixteen, block n + 1 holding ids 16n to 16n + 15.
    const tcBytes block = program.Resource(RT_STRING, IDS_ABOUTBOX / 16 + 1, LANGUAGE_AUSTRALIA);
    ASSERT_FALSE(block.empty());
    tcReader in(block);
    // Dividing and multiplying by 16 rounds down to the block's first id: an id of 100 would give
    // ids 96 to 111, in block 7.
    for (int id = IDS_ABOUTBOX / 16 * 16; id < IDS_ABOUTBOX / 16 * 16 + 16; ++id) {
        std::string text;
        // Each string is a length followed by that many characters, without a NUL. An unused id
        // still takes up a length of 0, so all sixteen must be read to stay in step.
        for (std::uint16_t length = in.Word(); length > 0; --length) {
            text += static_cast<char>(in.Word());
        }
        EXPECT_EQ(text, id == IDS_ABOUTBOX ? "&About Kestrune..." : "") << "string " << id;
    }
}

void ExpectIconGroup(const tcProgram& program) {
    struct tcImage {
        int size, depth;
    };
    // In the order of the group's entries; the loop also expects the image ids to run from 1 in
    // this order.
    constexpr tcImage IMAGES[] = {{48, 4}, {32, 4},  {16, 4},  {48, 8}, {32, 8},
                                  {16, 8}, {48, 24}, {32, 24}, {16, 24}};
    const tcBytes group = program.Resource(RT_GROUP_ICON, IDR_MAINFRAME, LANGUAGE_AUSTRALIA);
    ASSERT_FALSE(group.empty());
    tcReader in(group);
    EXPECT_EQ(in.Word(), 0);
    EXPECT_EQ(in.Word(), 1) << "an icon, not a cursor";
    ASSERT_EQ(in.Word(), std::size(IMAGES));
    for (std::size_t i = 0; i < std::size(IMAGES); ++i) {
        const tcImage image = IMAGES[i];
        SCOPED_TRACE("image " + std::to_string(i + 1));
        EXPECT_EQ(in.Byte(), image.size);
        EXPECT_EQ(in.Byte(), image.size);
        // The count is a single byte, so 256 colours do not fit: images of 8 bits or more store 0,
        // and only the 4-bit ones store 16.
        EXPECT_EQ(in.Byte(), image.depth == 4 ? 16 : 0) << "colour count";
        EXPECT_EQ(in.Byte(), 0);
        EXPECT_EQ(in.Word(), 1) << "planes";
        EXPECT_EQ(in.Word(), image.depth);
        const std::uint32_t size = in.DWord();
        // An entry in a program's icon group ends in the id of an RT_ICON resource, where an .ico
        // file would have the image's offset.
        const int id = in.Word();
        EXPECT_EQ(id, static_cast<int>(i + 1));

        const tcBytes dib = program.Resource(RT_ICON, id, LANGUAGE_AUSTRALIA);
        // The size stated by the group must be the real one, as the sum at the end is checked
        // against it.
        ASSERT_EQ(dib.size(), size);
        tcReader header(dib);
        EXPECT_EQ(header.DWord(), 40u) << "BITMAPINFOHEADER";
        EXPECT_EQ(header.DWord(), static_cast<std::uint32_t>(image.size));
        EXPECT_EQ(header.DWord(), static_cast<std::uint32_t>(2 * image.size)) << "with AND mask";
        EXPECT_EQ(header.Word(), 1) << "planes";
        EXPECT_EQ(header.Word(), image.depth);
        EXPECT_EQ(header.DWord(), static_cast<std::uint32_t>(BI_RGB));
        // Bitmap rows are padded to whole 32-bit units: 48 pixels take 24 bytes at 4 bits, and 8
        // bytes, not 6, in the 1-bit mask.
        const auto rowBytes = [](int pixels, int depth) {
            return static_cast<std::uint32_t>((pixels * depth + 31) / 32 * 4);
        };
        // Four bytes for each colour: 4 << 4 is 64 bytes for 16 colours, 4 << 8 is 1024 for 256. A
        // 24-bit image has no palette.
        const std::uint32_t paletteBytes = image.depth == 24 ? 0u : 4u << image.depth;
        const auto rows = static_cast<std::uint32_t>(image.size);
        // Header, palette, colour rows and mask rows must account for every byte. The 32-pixel
        // image at 4 bits gives 40 + 64 + 32 * (16 + 4) = 744.
        EXPECT_EQ(size, 40 + paletteBytes +
                            rows * (rowBytes(image.size, image.depth) + rowBytes(image.size, 1)));
    }
}

TEST_F(Resources, BothProgramsCarryTheIconGroupOfNineUncompressedImages) {
    for (const tcProgramFacts* facts : PROGRAMS) {
        SCOPED_TRACE(facts->fileName);
        ExpectIconGroup(Of(*facts));
    }
}

void ExpectVersion(const tcProgram& program, const tcProgramFacts& facts) {
    const tcBytes bytes = program.Resource(RT_VERSION, 1, LANGUAGE_AUSTRALIA);
    ASSERT_FALSE(bytes.empty());
    const tcVersionNode root = ReadVersionNode(bytes, 0);
    EXPECT_EQ(root.key, "VS_VERSION_INFO");
    // The fixed part is thirteen 32-bit fields, as many as the list below, so the loop over them
    // cannot run short.
    ASSERT_EQ(root.value.size(), sizeof(VS_FIXEDFILEINFO));
    // The project's version, as CMake hands it to the resource scripts.
    constexpr std::uint32_t VERSION[] = {KESTRUNE_VERSION_NUMBERS};
    const std::uint32_t versionHigh = VERSION[0] << 16 | VERSION[1];
    const std::uint32_t versionLow = VERSION[2] << 16 | VERSION[3];
    tcReader fixed(root.value);
    const std::uint32_t expected[] = {0xFEEF04BD,
                                      0x00010000, // signature, structure version
                                      versionHigh,
                                      versionLow, // file version
                                      versionHigh,
                                      versionLow, // product version
                                      0x3F,
                                      0, // flags mask, flags
                                      VOS__WINDOWS32,
                                      VFT_APP,
                                      0, // operating system, type, subtype
                                      0,
                                      0}; // date
    for (const std::uint32_t field : expected) {
        // The read has already moved on by four bytes when the message is built, hence the
        // subtraction.
        EXPECT_EQ(fixed.DWord(), field) << "fixed part at offset " << fixed.Pos() - 4;
    }

    const tcVersionNode* strings = root.Child("StringFileInfo");
    ASSERT_TRUE(strings);
    ASSERT_EQ(strings->children.size(), 1u);
    const tcVersionNode& table = strings->children.front();
    // The key spells language and code page in hexadecimal: 0c09 is 3081 and 04e4 is 1252. It must
    // name the same pair as the Translation value checked at the end.
    EXPECT_EQ(table.key, "0c0904e4");
    const std::string versionText = std::to_string(VERSION[0]) + "." + std::to_string(VERSION[1]) +
                                    "." + std::to_string(VERSION[2]) + "." +
                                    std::to_string(VERSION[3]);
    // The version's text and its numbers come from separate macros; this catches the two drifting
    // apart.
    EXPECT_EQ(versionText, KESTRUNE_VERSION_TEXT);
    const std::vector<std::pair<std::string, std::string>> values = {
        {"FileDescription", facts.description}, {"FileVersion", versionText},
        {"InternalName", facts.fileName},       {"LegalCopyright", KESTRUNE_MAKERS_NOTICE},
        {"OriginalFilename", facts.fileName},   {"ProductName", "Kestrune"},
        {"ProductVersion", versionText},
    };
    std::vector<std::pair<std::string, std::string>> found;
    for (const auto& entry : table.children) {
        found.emplace_back(entry.key, entry.text);
    }
    // Comparing whole lists also checks order and number, so an extra, missing or moved string
    // fails as well.
    EXPECT_EQ(found, values);

    const tcVersionNode* variables = root.Child("VarFileInfo");
    ASSERT_TRUE(variables);
    const tcVersionNode* translation = variables->Child("Translation");
    ASSERT_TRUE(translation);
    // Two little-endian words, the language first, so each pair of bytes appears swapped.
    EXPECT_EQ(translation->value, (tcBytes{0x09, 0x0C, 0xE4, 0x04})) << "0x0C09, code page 1252";
}

TEST_F(Resources, VersionHasTheFixedPartStringsAndTranslationOfEachProgram) {
    for (const tcProgramFacts* facts : PROGRAMS) {
        SCOPED_TRACE(facts->fileName);
        ExpectVersion(Of(*facts), *facts);
    }
}

// Checks what both manifests share and returns the text for the program's own checks. It uses
// EXPECT because gtest's ASSERT works only in functions returning void; a missing manifest comes
// back empty, which the callers assert against.
std::string ManifestOf(const tcProgram& program) {
    // Manifests are looked up under US English, unlike the other resources here, which are under
    // Australian English.
    const tcBytes bytes = program.Resource(RT_MANIFEST, 1, LANGUAGE_US);
    const std::string manifest(bytes.begin(), bytes.end());
    for (const char* part : MANIFEST_BASICS) {
        EXPECT_NE(manifest.find(part), std::string::npos) << part;
    }
    return manifest;
}

TEST_F(Resources, DialogManifestSelectsVersionSixOfTheCommonControlsAsInvoker) {
    const std::string manifest = ManifestOf(program);
    ASSERT_FALSE(manifest.empty()) << "no manifest 1 in language 1033";
    for (const char* part : {
             R"(name="Microsoft.Windows.Kestrune")",
             "<description>Your app description here</description>",
             R"(name="Microsoft.Windows.Common-Controls")",
             R"(version="6.0.0.0")",
             R"(publicKeyToken="6595b64144ccf1df")",
             R"(language="*")",
         }) {
        // A plain text search: it shows that each part is present, not which element holds it.
        EXPECT_NE(manifest.find(part), std::string::npos) << part;
    }
    // Both the program's assembly and the dependency.
    for (const std::string part : {R"(processorArchitecture="X86")", R"(type="win32")"}) {
        EXPECT_EQ(CountOf(manifest, part), 2u) << part;
    }
}

// A console program draws no controls, so it needs no common controls.
TEST_F(Resources, ConsoleManifestRunsAsInvokerWithoutDependencies) {
    const std::string manifest = ManifestOf(console);
    ASSERT_FALSE(manifest.empty()) << "no manifest 1 in language 1033";
    EXPECT_EQ(manifest.find("<dependency>"), std::string::npos);
    for (const std::string part : {R"(processorArchitecture="X86")", R"(type="win32")"}) {
        // Once only, for the program's own identity: a second one would mean that a dependency had
        // come in.
        EXPECT_EQ(CountOf(manifest, part), 1u) << part;
    }
}

} // namespace

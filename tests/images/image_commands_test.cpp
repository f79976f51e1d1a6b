// The image commands and picture loading and saving on the main window
// "母艦", a form object with its inner picture, and a button.
#include "images/image_commands.h"
#include "images/icon_commands.h"

#include <QPushButton>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/command_api.h"
#include "engine/command_line.h"
#include "engine/engine.h"
#include "engine/errors.h"
#include "gui/main_window.h"
#include "gui/objects/gui_object.h"
#include "images/dib_format.h"
#include "images/image_test_support.h"
#include "images/jpeg_format.h"
#include "images/pe_test_file.h"
#include "platform/gui/clipboard_image.h"
#include "platform/file_io.h"
#include "platform/native_path.h"
#include "platform/program_module.h"
#include "platform/sjis.h"
#include "common/qt_app.h"
#include "common/run_program.h"

namespace nura {
namespace {

namespace fs = std::filesystem;

// Converts the literal with SJ before searching, so it is compared in the same encoding as the
// engine's messages and file texts.
bool Contains(const std::string& text, const char* utf8) { return text.find(SJ(utf8)) != std::string::npos; }
// How often `utf8` stands in `text`.
int Occurrences(const std::string& text, const char* utf8) {
  int count = 0;
  // Each search restarts one byte after the previous hit, so overlapping matches are counted too;
  // an absent text gives 0.
  for (size_t at = text.find(SJ(utf8)); at != std::string::npos; at = text.find(SJ(utf8), at + 1)) ++count;
  return count;
}

// Each test gets a fresh main window whose engine's base folder is a new temporary folder.
// TearDown removes that folder, so files written by one test never reach the next.
class ImageCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    test::EnsureQtApplication();
    // Resets the shared command line, so settings from an earlier test do not reach this window.
    ProgramCommandLine() = TCommandLine();
    // Both command sets are registered before the window is built, so Run can look up their
    // handlers by id.
    RegisterImageCommands();
    RegisterIconCommands();
    form = std::make_unique<TfrmNura>(true);
    dir = test::MakeTempFolder();
    TNuraEngine& engine = form->Engine();
    engine.ResetForRun();
    // The trailing slash lets the engine join the base folder and a file name directly.
    engine.Base().baseFolder = NativePathToScript(dir) + "/";
  }
  void TearDown() override { fs::remove_all(dir); }

  TNuraEngine& Engine() { return form->Engine(); }
  TBitmap& Picture() { return form->img->Bitmap(); }
  std::string Path(const char* name) const { return dir + "/" + name; }
  static std::string Text(const std::string& s) { return TNuraEngine::MakeRawLiteral(s); }

  // Runs command `id` with the arguments in pattern order; the error text, "" when none.
  std::string Run(CommandId id, std::initializer_list<std::string> args) {
    // Arguments are pushed in pattern order before the handler runs. It finds them on the engine's
    // argument stack rather than as parameters.
    for (const std::string& arg : args) Engine().Base().args.Push(arg);
    try {
      FindCommandHandler(IdNumber(id))(Engine(), id);
    } catch (const std::exception& e) {
      // Clears the leftover arguments when a command throws, so the next Run starts with an empty
      // stack.
      Engine().Base().args.Clear();
      return e.what();
    }
    return "";
  }
  std::string Result() { return Engine().ResultNode()->Value(); }
  void SetVariable(const char* name, const std::string& value) { Engine().Base().words.Find(SJ(name), false)->SetValue(value); }

  // A script object of `kind` on `widget` (owned by the object).
  void AddObject(const std::string& name, TObjectKind kind, QWidget* widget) {
    TObjList& objects = Engine().Base().objects;
    // The id is the count before Add, so it equals the new object's index in the list; the word
    // entry added next refers to the object by this same id.
    const int id = objects.Count();
    objects.Add(std::make_unique<TObjNode>(name, std::make_unique<TGuiObject>(kind, widget, true), id, kind));
    Engine().Base().words.Add(std::make_unique<THashNode>(name, true, kWordObject, id, ObjectKindName(kind), "", ""));
  }
  // A form object 120 x 80 with its inner picture "img".
  QWidget* AddForm(const std::string& name) {
    // Allocated with new and handed to the object, which owns it; the test never deletes it.
    auto* widget = new QWidget;
    widget->resize(120, 80);
    auto* inner = new TPictureBox(widget);
    // The inner picture is found by the object name "img", so the image commands can reach a
    // form's picture.
    inner->setObjectName("img");
    AddObject(name, TObjectKind::Form, widget);
    return widget;
  }

  std::unique_ptr<TfrmNura> form;
  std::string dir;
};

TEST_F(ImageCommands, ColourNumbers) {
  // Red goes in the low byte: RGB(255,0,0) is 255 and RGB(0,0,255) is 255*65536 = 16711680.
  EXPECT_EQ(Run(CommandId::Rgb, {"255", "0", "0"}), "");
  EXPECT_EQ(Result(), "255");
  EXPECT_EQ(Run(CommandId::Rgb, {"0", "0", "255"}), "");
  EXPECT_EQ(Result(), "16711680");
  // A component above 255 is not rejected but cut to its low byte: 256 becomes 0, and green 1 adds
  // 256, giving 256.
  EXPECT_EQ(Run(CommandId::Rgb, {"256", "1", "0"}), "");
  EXPECT_EQ(Result(), "256");
  // Negative components are range errors. The message differs when the bad value is the second
  // argument.
  EXPECT_EQ(Run(CommandId::Rgb, {"-1", "0", "0"}), SJ("範囲チェックエラー"));
  EXPECT_TRUE(Contains(Run(CommandId::Rgb, {"0", "-2", "0"}), "\"RGB\"命令の引数に誤りがあります。"));
  // With K at 0, each channel is 255 minus its ink. All zero inks give white, 16777215, and K 255
  // gives black.
  EXPECT_EQ(Run(CommandId::Cmyk, {"0", "0", "0", "0"}), "");
  EXPECT_EQ(Result(), "16777215");
  EXPECT_EQ(Run(CommandId::Cmyk, {"0", "0", "0", "255"}), "");
  EXPECT_EQ(Result(), "0");
  EXPECT_EQ(Run(CommandId::Cmyk, {"0", "55", "200", "0"}), "");
  // Traced: R = 255-0 = 255, G = 255-55 = 200, B = 255-200 = 55, giving 255 + 200*256 + 55*65536.
  EXPECT_EQ(Result(), std::to_string(255 + 200 * 256 + 55 * 65536));
  EXPECT_EQ(Run(CommandId::Cmyk, {"256", "0", "0", "0"}), SJ("範囲チェックエラー"));
}

TEST_F(ImageCommands, SavingTheMainWindowWritesItsClientArea) {
  // Saving "母艦" writes the window's client area. The checks read a BMP with pixel data at offset
  // 54, right after its two headers with no palette, and 640 by 400 pixels.
  EXPECT_EQ(Run(CommandId::SaveImage, {Text(Path("a.bmp")), SJ("母艦")}), "");
  std::string bmp;
  ASSERT_TRUE(ReadNativeFile(Path("a.bmp"), bmp));
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  EXPECT_EQ(test::U32At(bmp, 10), 54u);
  EXPECT_EQ(test::U32At(bmp, 18), 640u);
  EXPECT_EQ(test::U32At(bmp, 22), 400u);

  // An unsupported extension is refused before any file is created.
  const std::string gif = Run(CommandId::SaveImage, {Text(Path("x.gif")), SJ("母艦")});
  EXPECT_TRUE(Contains(gif, "\".gif\"は、未対応の画像ファイルです。")) << gif;
  EXPECT_FALSE(fs::exists(Path("x.gif")));
  EXPECT_TRUE(Contains(Run(CommandId::SaveImage, {Text(Path("a.bmp")), "NOPE"}), "オブジェクト\"NOPE\"は、作成されていません。"));
  AddObject("B", TObjectKind::Button, new QPushButton);
  EXPECT_TRUE(Contains(Run(CommandId::SaveImage, {Text(Path("b.bmp")), "B"}), "\"B\"はイメージではありません。"));

  // A refused confirmation saves nothing and raises nothing.
  Engine().Base().securityLevel = 2;
  EXPECT_EQ(Run(CommandId::SaveImage, {Text(Path("c.bmp")), SJ("母艦")}), "");
  EXPECT_FALSE(fs::exists(Path("c.bmp")));
}

TEST_F(ImageCommands, JpegQualityFromTheVariable) {
  // A fractional quality such as 50.9 is accepted.
  SetVariable("JPEG圧縮率", "50.9");
  ASSERT_EQ(Run(CommandId::SaveImage, {Text(Path("a.jpg")), SJ("母艦")}), "");
  std::string jpeg;
  ASSERT_TRUE(ReadNativeFile(Path("a.jpg"), jpeg));
  // Compares eight bytes of the first quantisation table, past the marker, its length and the
  // table's id byte, with the bytes expected for that quality.
  const size_t dqt = jpeg.find("\xFF\xDB");
  ASSERT_NE(dqt, std::string::npos);
  EXPECT_EQ(jpeg.substr(dqt + 5, 8), std::string("\x10\x0B\x0C\x0E\x0C\x0A\x10\x0E", 8));
  // 0 and 101 are both out of range. The range error is wrapped in the read-or-write failure
  // message.
  for (const char* quality : {"0", "101"}) {
    SetVariable("JPEG圧縮率", quality);
    const std::string error = Run(CommandId::SaveImage, {Text(Path("b.jpg")), SJ("母艦")});
    EXPECT_TRUE(Contains(error, "の、読み込みか書き込みに、失敗しました。範囲チェックエラー")) << error;
    EXPECT_FALSE(fs::exists(Path("b.jpg")));
    // A failed save leaves an existing picture as it was.
    EXPECT_NE(Run(CommandId::SaveImage, {Text(Path("a.jpg")), SJ("母艦")}), "");
    std::string kept;
    ASSERT_TRUE(ReadNativeFile(Path("a.jpg"), kept));
    EXPECT_EQ(kept, jpeg);
  }
}

TEST_F(ImageCommands, PicturesSavedAndLoadedBackByFormat) {
  // Fills a 40 by 30 picture with a pattern that varies in x and y, so a pixel read back can be
  // told apart from its neighbours.
  Picture().SetSize(40, 30, 24);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      uint8_t* p = Picture().ScanLine(y) + 3 * x;
      p[0] = static_cast<uint8_t>(x % 8 * 30), p[1] = static_cast<uint8_t>(y % 8 * 30), p[2] = 200;
    }
  const std::vector<uint32_t> original = test::Pixels(Picture());
  // The upper-case "C.PNG" checks that the extension is matched without regard to case.
  for (const char* name : {"a.bmp", "b.png", "C.PNG"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(Run(CommandId::SaveImage, {Text(Path(name)), SJ("母艦")}), "");
    // The saved image is the whole 640-pixel-wide client area with the picture at its top-left.
    // Pixel (7,5) sits at index 5*640+7 there and at 5*40+7 in the original.
    const TBitmap back = form->LoadPicture(NativePathToScript(Path(name)));
    EXPECT_EQ(back.Width(), 640);
    EXPECT_EQ(test::Pixels(back).at(5 * 640 + 7), original.at(5 * 40 + 7));
  }
  // Saving as an icon yields a 32-pixel-wide picture on reload whose pixel (7,5) still matches the
  // original.
  ASSERT_EQ(Run(CommandId::SaveImage, {Text(Path("d.ico")), SJ("母艦")}), "");
  const TBitmap icon = form->LoadPicture(NativePathToScript(Path("d.ico")));
  EXPECT_EQ(icon.Width(), 32);
  EXPECT_EQ(icon.PixelColour(7, 5), original.at(5 * 40 + 7));
  // The clipboard both ways.
  ASSERT_EQ(Run(CommandId::SaveImage, {SJ("`クリップボード`"), SJ("母艦")}), "");
  EXPECT_EQ(form->LoadPicture(SJ("クリップボード")).Width(), 640);
  SetClipboardImage(QImage());
  EXPECT_TRUE(form->LoadPicture(SJ("クリップボード")).Empty());
}

TEST_F(ImageCommands, LoadingNamesAndItsErrors) {
  // A name without extension names an object: none gives an empty picture.
  EXPECT_TRUE(form->LoadPicture("NOSUCH").Empty());
  // The dot lies in the folder part, so the last part has no extension and the name is looked up
  // as an object.
  EXPECT_TRUE(form->LoadPicture("pics.d\\NOSUCH").Empty());  // the extension of the last part only
  EXPECT_EQ(form->LoadPicture(SJ("母艦")).Width(), Picture().Width());
  AddObject("B", TObjectKind::Button, new QPushButton);
  // Returns the message of a thrown ENura, or an empty string when loading succeeds.
  const auto errorOf = [&](const std::string& name) {
    try {
      form->LoadPicture(name);
    } catch (const ENura& e) {
      return std::string(e.what());
    }
    return std::string();
  };
  // A button is an object but no picture. Its message carries both the file failure and the reason
  // it cannot be read as an image.
  const std::string button = errorOf("B");
  EXPECT_TRUE(Contains(button, "画像ファイル\"B\"が読込めません。")) << button;
  EXPECT_TRUE(Contains(button, "画像として、\"B\"を読み込めません。"));
  const std::string gif = Path("a.gif");
  std::ofstream(gif) << "GIF89a";
  const std::string unsupported = errorOf(NativePathToScript(gif));
  EXPECT_TRUE(Contains(unsupported, "が読込めません。未対応のファイル形式です。")) << unsupported;
  EXPECT_NE(unsupported.find(SJ("画像ファイル\"") + gif + SJ("\"が読込めません。")), std::string::npos);
  // One entry of the log, on one line, that says the failure once.
  for (const std::string& failure : {button, unsupported}) {
    EXPECT_EQ(Occurrences(failure, "[エラー]"), 1) << failure;
    EXPECT_EQ(Occurrences(failure, "が読込めません"), 1) << failure;
  }
  // After clearing the log, one failed load must add exactly its message followed by CRLF.
  ErrorLog().clear();
  EXPECT_EQ(errorOf(NativePathToScript(gif)) + "\r\n", ErrorLog());
  // The extension decides first: a missing file of a format that no codec
  // reads is unsupported, inside the outer message.
  const std::string missingGif = errorOf(NativePathToScript(Path("none.gif")));
  EXPECT_NE(missingGif.find(SJ("画像ファイル\"") + Path("none.gif") + SJ("\"が読込めません。")), std::string::npos)
      << missingGif;
  EXPECT_TRUE(Contains(missingGif, "none.gif\"が読込めません。未対応のファイル形式です。")) << missingGif;
  // A missing BMP has a readable format, so the message ends right after "が読込めません。" with no reason
  // added.
  const std::string missing = errorOf(NativePathToScript(Path("none.bmp")));
  EXPECT_EQ(missing.substr(missing.size() - std::string(SJ("\"が読込めません。")).size()), SJ("\"が読込めません。"));
  std::ofstream(Path("bad.jpg")) << "\xFF\xD8\xFF\xE0 not a picture";
  EXPECT_TRUE(Contains(errorOf(NativePathToScript(Path("bad.jpg"))), "JPEG画像のエラーです。"));
  // Overwrites the eight bytes at offset 18, the width and height fields checked earlier for saved
  // BMPs, with very large values, so loading must refuse the size.
  std::ofstream(Path("huge.bmp")) << WriteBmp(TBitmap(1, 1, 24)).replace(18, 8, "\xFF\xFF\xFF\x7F\xFF\xFF\xFF\x7F", 8);
  EXPECT_TRUE(Contains(errorOf(NativePathToScript(Path("huge.bmp"))), "画像が大きすぎます。"));
  // A program file: its first icon group; none, or no file, fail.
  const std::string noProgram = errorOf(NativePathToScript(Path("p.exe")));
  EXPECT_EQ(noProgram.substr(noProgram.find(SJ("画像ファイル"))),
            SJ("画像ファイル\"") + NativePathToScript(Path("p.exe")) + SJ("\"が読込めません。"));
  std::vector<test::TPeResource> resources;
  test::AddIconGroup(resources, 1, 1, {{32, 0xFF0000}});
  ASSERT_TRUE(WriteFileAtomically(Path("p.exe"), test::PeFile(resources)));
  const TBitmap icon = form->LoadPicture(NativePathToScript(Path("p.exe")));
  EXPECT_EQ(icon.Width(), 32);
  // Colour numbers keep blue in the high byte, so 0xFF0000 here is the blue from RGB(0,0,255).
  EXPECT_EQ(icon.PixelColour(4, 4), 0xFF0000u);
  // A program file built without AddIconGroup has no icon to give, so extraction fails with its
  // own message.
  ASSERT_TRUE(WriteFileAtomically(Path("q.exe"), test::PeFile({{6, 1, "strings"}})));
  EXPECT_TRUE(Contains(errorOf(NativePathToScript(Path("q.exe"))), "からアイコンを抽出できません。"));
}

TEST_F(ImageCommands, IconExtractionFromProgramAndIconFiles) {
  // The third argument must name an existing object. The main window is an object but not an
  // image, which gets a different message.
  EXPECT_NE(Run(CommandId::ExtractIcon, {"`a.exe`", "0", "NOPE"}).find(SJ("\"NOPE\"は、オブジェクトではありません。")),
            std::string::npos);
  EXPECT_NE(Run(CommandId::ExtractIcon, {"`a.exe`", "0", SJ("母艦")})
                .find(SJ("は、オブジェクトではありません。イメージを指定します。")),
            std::string::npos);
  auto* box = new TPictureBox(nullptr, 10, 10);
  AddObject("I", TObjectKind::Image, box);
  std::vector<test::TPeResource> resources;
  test::AddIconGroup(resources, 1, 1, {{16, 0x0000FF}, {48, 0x00FF00}});
  test::AddIconGroup(resources, 2, 3, {{24, 0xFF0000}});
  const std::string program = test::PeFile(resources);
  // The same file content under four extensions, one upper-case, checks that each is read as a
  // program file.
  for (const char* name : {"lib.dll", "tool.EXE", "ctl.ocx", "panel.cpl"}) {
    ASSERT_TRUE(WriteFileAtomically(Path(name), program));
    const std::string file = Text(NativePathToScript(Path(name)));
    // Index 1 picks the second icon group, with its single 24-pixel image. The picture box is
    // resized to that image.
    EXPECT_EQ(Run(CommandId::ExtractIcon, {file, "1", "I"}), "") << name;
    EXPECT_EQ(box->Bitmap().Width(), 24);
    EXPECT_EQ(box->Bitmap().PixelColour(2, 2), 0xFF0000u);
    EXPECT_EQ(box->width(), 24);  // the control takes the icon's size
    // Index 0 picks the first group, which holds 16- and 48-pixel images; the 48-pixel one is
    // taken.
    EXPECT_EQ(Run(CommandId::ExtractIcon, {file, "0", "I"}), "");
    EXPECT_EQ(box->Bitmap().Width(), 48);
    // Only two groups exist, so index 2 fails.
    EXPECT_TRUE(Contains(Run(CommandId::ExtractIcon, {file, "2", "I"}), "からアイコンを抽出できません。"));
  }
  // An icon file: its n-th image.
  const auto [red, redEntry] = test::IconImageOf(8, 0x0000FF);
  const auto [blue, blueEntry] = test::IconImageOf(16, 0xFF0000);
  // The image data starts at 38, after the 6-byte header and two 16-byte entries. The two PutU32
  // calls point entry one at 38 and entry two just past red.
  std::string ico = std::string("\0\0\1\0\2\0", 6) + redEntry + blueEntry;
  test::PutU32(ico, 18, 38), test::PutU32(ico, 34, static_cast<uint32_t>(38 + red.size()));
  ASSERT_TRUE(WriteFileAtomically(Path("two.ico"), ico + red + blue));
  EXPECT_EQ(Run(CommandId::ExtractIcon, {Text(NativePathToScript(Path("two.ico"))), "1", "I"}), "");
  // Index 1 gives the second image, so the box now shows the 16-pixel blue picture.
  EXPECT_EQ(box->Bitmap().PixelColour(1, 1), 0xFF0000u);
  EXPECT_TRUE(Contains(Run(CommandId::ExtractIcon, {Text(NativePathToScript(Path("two.ico"))), "2", "I"}),
                       "からアイコンを抽出できません。"));
  // Damaged, missing and negative.
  ASSERT_TRUE(WriteFileAtomically(Path("cut.dll"), program.substr(0, program.size() / 2)));
  // Half a program file is reported as a malformed program file, not only as a failed extraction.
  const std::string cut = Run(CommandId::ExtractIcon, {Text(NativePathToScript(Path("cut.dll"))), "0", "I"});
  EXPECT_TRUE(Contains(cut, "からアイコンを抽出できません。プログラムファイルの形式が正しくありません。")) << cut;
  EXPECT_TRUE(Contains(Run(CommandId::ExtractIcon, {Text(NativePathToScript(Path("none.exe"))), "0", "I"}),
                       "からアイコンを抽出できません。"));
  // A negative index fails, and like the two failures before it leaves the 16-pixel icon in place.
  EXPECT_NE(Run(CommandId::ExtractIcon, {Text(NativePathToScript(Path("lib.dll"))), "-1", "I"}), "");
  EXPECT_EQ(box->Bitmap().Width(), 16);
}

TEST_F(ImageCommands, PluginsDecodeOtherFormats) {
  // The plug-ins of the program's module folder load when the window starts.
  fs::create_directory(Path("program"));
  fs::copy_file(NURA_SPI_TINY, Path("program/tiny.spi"));
  // The module folder must be set before the window is built, because the plug-ins are picked up
  // when the window starts.
  SetProgramModuleFolder(Path("program/"));
  form = std::make_unique<TfrmNura>(true);
  // Runs the window's timer step by hand, since the test has no running event loop to fire it.
  form->eventDoTimer();
  std::ofstream(Path("a.TINY")) << std::string("TINY\0\0\xFF\0\xFF\0\0\0\0\1\1\0", 16);
  const TBitmap tiny = form->LoadPicture(NativePathToScript(Path("a.TINY")));
  EXPECT_EQ(test::Pixels(tiny), (std::vector<uint32_t>{0x0000FF, 0xFF0000, 0xFF0000, 0x0000FF}));
  // The .tny name reaches the plug-in, which rejects the content. The error names the plug-in read
  // failure, not an unsupported format.
  std::ofstream(Path("b.tny")) << "XXXX";
  try {
    form->LoadPicture(NativePathToScript(Path("b.tny")));
    FAIL();
  } catch (const ENura& e) {
    EXPECT_TRUE(Contains(e.what(), "が読込めません。Susie PlugInの読み込みエラー。")) << e.what();
  }
  // A missing file of a plug-in's format fails in the plug-in.
  try {
    form->LoadPicture(NativePathToScript(Path("none.tny")));
    FAIL();
  } catch (const ENura& e) {
    EXPECT_TRUE(Contains(e.what(), "none.tny\"が読込めません。Susie PlugInの読み込みエラー。")) << e.what();
  }
}

// Fading first captures the window into the picture. The picture then takes the frame's width,
// including the border, at 24 bits per pixel.
TEST_F(ImageCommands, FadesWorkOnTheCapturedWindow) {
  Picture().Fill(0x336699);
  ASSERT_EQ(Run(CommandId::FadeOut, {"0"}), "");
  // Checks every byte of every 24-bit row against the predicate, stopping at the first failure.
  const auto bytes = [&](bool (*ok)(uint8_t)) {
    for (int y = 0; y < Picture().Height(); ++y)
      for (int x = 0; x < Picture().Width() * 3; ++x)
        if (!ok(Picture().ScanLine(y)[x])) return false;
    return true;
  };
  EXPECT_EQ(Picture().Width(), form->frameGeometry().width());
  EXPECT_EQ(Picture().BitsPerPixel(), 24);
  EXPECT_TRUE(bytes([](uint8_t v) { return v <= 5; }));
  // Fading out to 0 leaves every byte at most 5 but not all of them at 0.
  EXPECT_FALSE(bytes([](uint8_t v) { return v == 0; }));  // never pure black
  ASSERT_EQ(Run(CommandId::FadeIn, {"1"}), "");
  EXPECT_TRUE(bytes([](uint8_t v) { return v >= 250; }));
}

TEST_F(ImageCommands, FiltersOnTheMainWindowAndAForm) {
  Picture().SetSize(640, 400, 24);
  Picture().Fill(0xFFFFFF);
  // Rotating right swaps the picture's width and height, and the main window's width follows the
  // new picture.
  EXPECT_EQ(Run(CommandId::RotateRight, {SJ("母艦")}), "");
  EXPECT_EQ(Picture().Width(), 400);
  EXPECT_EQ(Picture().Height(), 640);
  EXPECT_EQ(form->width(), 400);
  EXPECT_EQ(Run(CommandId::Negative, {SJ("母艦")}), "");
  // The negative of white is black. Brightness 40 then raises each channel of black to 40, which
  // is 0x28.
  EXPECT_EQ(Picture().PixelColour(3, 3), 0u);
  EXPECT_EQ(Run(CommandId::Brightness, {SJ("母艦"), "40"}), "");
  EXPECT_EQ(Picture().PixelColour(3, 3), 0x282828u);

  QWidget* formObject = AddForm("F");
  EXPECT_EQ(Run(CommandId::SaveImage, {Text(Path("f.bmp")), "F"}), "");
  std::string bmp;
  ASSERT_TRUE(ReadNativeFile(Path("f.bmp"), bmp));
  // A form object saves at its own widget size, 120 by 80, not the main window's.
  EXPECT_EQ(test::U32At(bmp, 18), 120u);
  EXPECT_EQ(test::U32At(bmp, 22), 80u);
  EXPECT_EQ(Run(CommandId::RotateRight, {"F"}), "");
  // Rotating a form resizes the form widget itself to the swapped size.
  EXPECT_EQ(formObject->size(), QSize(80, 120));

  EXPECT_TRUE(Contains(Run(CommandId::Negative, {"NOPE"}), "オブジェクト\"NOPE\"は、作成されていません。"));
  AddObject("B", TObjectKind::Button, new QPushButton);
  EXPECT_TRUE(Contains(Run(CommandId::Negative, {"B"}), "\"B\"は、イメージではありません。"));
}

TEST_F(ImageCommands, CopiesBetweenPictures) {
  AddForm("F");
  // Looks up the inner picture of form F, so the test can read the pixels a copy writes.
  TBitmap& target = form->PictureBoxOf(*Engine().Base().objects.FindByName("F"))->Bitmap();
  Picture().SetSize(20, 10, 24);
  Picture().Fill(0x0000FF);
  target.Fill(0xFFFFFF);
  // Unscaled at (10,10); resampled into (0,0,100,50).
  EXPECT_EQ(Run(CommandId::CopyImage, {SJ("母艦"), "F", "(10,10)"}), "");
  EXPECT_EQ(target.PixelColour(9, 9), 0xFFFFFFu);
  EXPECT_EQ(target.PixelColour(10, 10), 0x0000FFu);
  EXPECT_EQ(target.PixelColour(30, 10), 0xFFFFFFu);
  target.Fill(0xFFFFFF);
  // The rectangle's right and bottom are exclusive: the copy fills 0 to 99 and 0 to 49, leaving
  // (100,50) white.
  EXPECT_EQ(Run(CommandId::CopyImage, {SJ("母艦"), "F", "(0,0,100,50)"}), "");
  EXPECT_EQ(target.PixelColour(99, 49), 0x0000FFu);
  EXPECT_EQ(target.PixelColour(100, 50), 0xFFFFFFu);
  // Too large for the resampler: stretched instead.
  EXPECT_EQ(Run(CommandId::CopyImage, {SJ("母艦"), "F", "(0,0,300000,300000)"}), "");
  EXPECT_EQ(target.PixelColour(119, 79), 0x0000FFu);
  EXPECT_TRUE(Contains(Run(CommandId::CopyImage, {SJ("母艦"), "NOPE", "(0,0)"}), "オブジェクト\"NOPE\"は、作成されていません。"));
  // An unknown source is an error too; a source of another kind copies nothing.
  EXPECT_TRUE(Contains(Run(CommandId::CopyImage, {SJ("ナイ"), "F", "(0,0)"}), "オブジェクト\"ナイ\"は、作成されていません。"));
  AddObject("B", TObjectKind::Button, new QPushButton);
  target.Fill(0xFFFFFF);
  // A button source returns no error and leaves the target untouched.
  EXPECT_EQ(Run(CommandId::CopyImage, {"B", "F", "(0,0)"}), "");
  EXPECT_EQ(target.PixelColour(0, 0), 0xFFFFFFu);

  // A part at its own size to (5,5).
  target.Fill(0xFFFFFF);
  // The part (0,0,4,4) is 4 pixels square; placed at (5,5) it covers 5 to 8, so (4,4) and (9,9)
  // stay white.
  EXPECT_EQ(Run(CommandId::CopyImagePart, {SJ("母艦"), "(0,0,4,4)", "F", "(5,5)"}), "");
  EXPECT_EQ(target.PixelColour(4, 4), 0xFFFFFFu);
  EXPECT_EQ(target.PixelColour(8, 8), 0x0000FFu);
  EXPECT_EQ(target.PixelColour(9, 9), 0xFFFFFFu);
  EXPECT_TRUE(Contains(Run(CommandId::CopyImagePart, {SJ("母艦"), "(0,0,4,4)", "F", "(5,5,x)"}),
                       "\"イメージ部分コピー\"命令の引数に誤りがあります。"));

  // Blended copies: 50 percent is opacity 128; a reversed rectangle is a range error.
  target.Fill(0xFFFFFF);
  EXPECT_EQ(Run(CommandId::CopyImageTranslucent, {SJ("母艦"), "F", "(0,0)", "50"}), "");
  // At opacity 128 each channel is (128*source + 128*target) >> 8. Red source over white gives 255
  // in the low byte and 127 in the other two.
  EXPECT_EQ(target.PixelColour(1, 1), static_cast<uint32_t>((128 * 255 + 128 * 255) >> 8) |
                                          static_cast<uint32_t>((128 * 255) >> 8) << 8 |
                                          static_cast<uint32_t>((128 * 255) >> 8) << 16);
  // A right edge left of the left edge is a range error.
  EXPECT_EQ(Run(CommandId::CopyImageTranslucent, {SJ("母艦"), "F", "(10,10,5,20)", "100"}), SJ("範囲チェックエラー"));
  EXPECT_EQ(Run(CommandId::CopyImageTranslucent, {SJ("母艦"), "F", "(0,0,5,5)", "100"}), "");
  EXPECT_EQ(target.PixelColour(2, 2) & 0xFF, 0xFFu);
}

TEST_F(ImageCommands, EffectsOnTheMainWindowPicture) {
  Picture().SetSize(60, 30, 24);
  Picture().Fill(0xFFFFFF);
  SetVariable("文字色", "0");
  EXPECT_EQ(Run(CommandId::DrawText, {SJ("母艦"), "(2,2)", Text(SJ("あA"))}), "");
  // Drawing text turns the picture into 32 bits per pixel. The loop then only checks that some
  // pixel is no longer white.
  EXPECT_EQ(Picture().BitsPerPixel(), 32);
  bool inked = false;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 60; ++x) inked = inked || Picture().PixelColour(x, y) != 0xFFFFFFu;
  EXPECT_TRUE(inked);
  EXPECT_EQ(Run(CommandId::Blur, {SJ("母艦"), "25"}), "");
  EXPECT_EQ(Run(CommandId::Sepia, {SJ("母艦"), Text("#FF8000")}), "");
  // Rotating by 30 degrees keeps the picture's width at 60.
  EXPECT_EQ(Run(CommandId::RotateImage, {SJ("母艦"), "30"}), "");
  EXPECT_EQ(Picture().Width(), 60);
  EXPECT_TRUE(Contains(Run(CommandId::EdgeDetect, {"NOPE"}), "オブジェクト\"NOPE\"は、作成されていません。"));
}

TEST(RectangleParser, ValuesAndErrors) {
  test::EnsureQtApplication();
  TNuraEngine engine;
  engine.ResetForRun();
  // Spaces after commas are allowed.
  const TRect full = engine.ParseRectangle("(1, 2,3,4)");
  EXPECT_EQ(std::vector<int>({full.left, full.top, full.right, full.bottom}), std::vector<int>({1, 2, 3, 4}));
  // A back-quoted pair gives the left and top, with right and bottom left at 0.
  const TRect pair = engine.ParseRectangle("`(10,10)`");
  EXPECT_EQ(std::vector<int>({pair.left, pair.top, pair.right, pair.bottom}), std::vector<int>({10, 10, 0, 0}));
  try {
    engine.ParseRectangle("(1,2,3,4,5)");
    FAIL();
  } catch (const ENura& e) {
    EXPECT_TRUE(Contains(e.what(), "座標の指定エラー。引数が多すぎます。\"(1,2,3,4,5)\""));
  }
  // A value that is not a number throws ENura, the same as too many values.
  EXPECT_THROW(engine.ParseRectangle("(1,x)"), ENura);
}

}  // namespace
}  // namespace nura

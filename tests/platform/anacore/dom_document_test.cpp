// The parsed document as the readers see it: the elements with their attributes and texts, and
// documents from outside that must not reach files or blow up.
#include <chrono>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "anacore/messages/message_service.h"
#include "anacore/messages/messages.h"
#include "anacore/xml/dom_document.h"

namespace zor {
namespace {

// A parse with its own messages.
struct Parse {
  // The scope makes this object's own service take the messages of the parse, so that reason() can
  // look them up afterwards. The text goes in with its length, which lets a text with zero bytes,
  // such as UTF-16, arrive whole.
  explicit Parse(std::string_view text, const ZORLangContext* context = nullptr) {
    const ZORMsg::Scope scope(service);
    code = ZORDOMDocument::parseDocument({text.data(), text.size()}, context, document);
  }
  // Empty both when nothing is pending and when the pending message is another one than
  // kDocumentNotParsed, so a non-empty reason also proves the kind of message.
  std::string reason() const {
    const Message& pending = service.pending();
    return pending.number == msg::kDocumentNotParsed && !pending.tokens.empty()
               ? pending.tokens.front()
               : "";
  }

  ZORMsg service;
  ZORDOMDocument document;
  ReturnCode code = kDone;
};

TEST(DomDocument, KeepsElementsAttributesAndTextsInDocumentOrder) {
  const Parse parse(
      "<?xml version=\"1.0\"?>\n"
      "<A x=\"1\" y=\"t&amp;u\"><B n=\"2\">one<![CDATA[<two>]]>&lt;3<C/>four</B>\n"
      "  <D/><B n=\"5\"><B n=\"6\"/></B></A>");
  ASSERT_EQ(parse.code, kDone);
  EXPECT_EQ(parse.document.getEncodingStr(), "UTF-8");
  const DOM_Element root = parse.document.getDocumentElement();
  EXPECT_EQ(root.getTagName(), "A");
  EXPECT_EQ(root.getAttributeValue("y"), "t&u");
  EXPECT_EQ(root.getIntegerAttribute("x"), 1);
  EXPECT_EQ(root.getAttributeValue("z"), std::nullopt);
  // Only the root's own text counts, here the line break and two spaces between B and D; what
  // stands inside B is not part of it.
  EXPECT_EQ(root.getText(), "\n  ");

  const DOM_Node first = root.getFirstElementChild();
  // The pieces join in document order: "one", the CDATA section "<two>" taken literally, "<" from
  // its entity, "3", then "four" from behind the empty C.
  EXPECT_EQ(first.getText(), "one<two><3four");
  EXPECT_TRUE(first.getFirstElementChild().elementHasTagName("C"));
  EXPECT_EQ(first.getNextElementSibling().getTagName(), "D");
  // Direct children only: the B with n=2 and the one with n=5, not the 6 nested in the latter.
  EXPECT_EQ(root.getElementChildrenWithName("B").size(), 2U);

  std::string order;
  // Unlike the children above, this search goes to every depth and meets an outer element before
  // those within it: 2, 5, then 6.
  for (const DOM_Node& b : parse.document.getElementsByTagName("B")) {
    order += *b.getAttributeValue("n");
  }
  EXPECT_EQ(order, "256");
  // Three elements are named B, so none is unique and the result is a null node.
  EXPECT_FALSE(parse.document.getUniqueElementByTagName("B"));
  EXPECT_TRUE(parse.document.getUniqueElementByTagName("D"));
  // Navigation from a null node gives a null node again, so calls can be chained without a check
  // at each step.
  EXPECT_FALSE(DOM_Node().getFirstElementChild().getNextElementSibling());
}

TEST(DomDocument, ReadsTheDeclaredEncodingIntoUtf8) {
  // The byte E9 is U+00E9 in ISO-8859-1, which UTF-8 writes as C3 A9; likewise FC becomes C3 BC.
  const std::string text = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><A v=\"\xE9\">\xFC</A>";
  const Parse parse(text);
  ASSERT_EQ(parse.code, kDone);
  EXPECT_EQ(parse.document.getEncodingStr(), "ISO-8859-1");
  EXPECT_EQ(parse.document.getDocumentElement().getAttributeValue("v"), "\xC3\xA9");
  EXPECT_EQ(parse.document.getDocumentElement().getText(), "\xC3\xBC");

  // The text of a model image, whatever it declares.
  ZORLangContext image;
  image.isImageText = true;
  constexpr char kUtf16be[] = "\0<\0A\0 \0v\0=\0'\0\xE9\0'\0/\0>";
  // The size is given because a string built from the pointer alone would end at the first byte, a
  // zero. The 1 taken off is the terminator of the literal.
  const std::string utf16be(kUtf16be, sizeof kUtf16be - 1);
  const Parse imageText(utf16be, &image);
  ASSERT_EQ(imageText.code, kDone);
  EXPECT_EQ(imageText.document.getEncodingStr(), "UTF-16BE");
  EXPECT_EQ(imageText.document.getDocumentElement().getAttributeValue("v"), "\xC3\xA9");
}

TEST(DomDocument, RefusesWhatIsNoDocument) {
  // In turn: nothing at all, an element left open, a wrong end tag, text without an element, and
  // two roots.
  for (const char* text : {"", "<A>", "<A></B>", "text", "<A/><B/>"}) {
    const Parse parse(text);
    EXPECT_LT(parse.code, 0) << text;
    EXPECT_FALSE(parse.reason().empty()) << text;
  }
}

TEST(DomDocument, ReadsNoExternalEntityAndStopsEntitiesThatExplode) {
  const Parse external("<!DOCTYPE A [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><A>[&e;]</A>");
  // Refusing the document and parsing it without the file's content both pass; only text from the
  // file fails the test.
  if (external.code == kDone) {
    EXPECT_EQ(external.document.getDocumentElement().getText().find("root"), std::string::npos);
  }

  // Ten levels of ten: 10^10 copies of the word, from a text of a few hundred bytes.
  std::string text = "<!DOCTYPE A [<!ENTITY e0 \"lol\">";
  for (int level = 1; level <= 10; ++level) {
    text += "<!ENTITY e" + std::to_string(level) + " \"";
    // Each level names the one before ten times, so e1 holds 10 words, e2 holds 100, and so on up
    // to e10.
    for (int i = 0; i < 10; ++i) text += "&e" + std::to_string(level - 1) + ";";
    text += "\">";
  }
  text += "]><A>&e10;</A>";
  const auto start = std::chrono::steady_clock::now();
  const Parse exploding(text);
  EXPECT_LT(exploding.code, 0);
  EXPECT_EQ(exploding.reason(), "its entities expand too far");
  // A wide bound, meant to tell a parse that gives up early from one that expands everything, not
  // to measure speed.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
}

}  // namespace
}  // namespace zor

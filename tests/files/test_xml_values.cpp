// The value rules of definition documents: where a named value is found, how numbers, integers,
// colours and vectors are read, the list readers, and the number texts of the writer.
#include <clocale>
#include <cmath>
#include <locale>

#include "files/uXmlUtils.h"
#include "files/test_xml_support.h"

namespace {

const char* const kValues = R"(
<Axes Shared="from parent" Both="parent" Inherited="parent text">
  <Inherited>not an attribute</Inherited>
  <Axis Both="own" Empty="" Number="2*3" Half="2.5" Odd="3.5" Color="00ff80" Vec="1; 2*2; -3">
    <Child>child text</Child>
    <Child>second child</Child>
    <Empty>not reached: the empty attribute wins</Empty>
    <Mixed>one<![CDATA[two]]><Inner>three</Inner>four</Mixed>
    <Vec X="9" Y="8" Z="7"/>
    <Point X="1/2" Z="pi"/>
    <Menu>a</Menu><MENU>b</MENU><menu></menu><Menu>c</Menu>
  </Axis>
</Axes>)";

class XmlValues : public XmlTest {
 protected:
  void SetUp() override {
    XmlTest::SetUp();
    Document = ParseXml(kValues);
    Axes = Document->document_element();
    Axis = Axes.child("Axis");
  }
  std::unique_ptr<pugi::xml_document> Document;
  pugi::xml_node Axes;
  pugi::xml_node Axis;
};

}  // namespace

TEST_F(XmlValues, LookupRules) {
  struct TCase {
    const char* Name;
    std::string Value, OrParent, AttrOrParent;
  };
  const TCase Cases[] = {
      {"Both", "own", "own", "own"},                                       // own attribute first
      {"Child", "child text", "child text", "dflt"},                       // first child element
      {"Shared", "", "from parent", "from parent"},                        // only on the parent
      {"Inherited", "", "parent text", "parent text"},                     // parent's attribute wins over its child
      {"Empty", "", "", ""},                                               // an empty attribute is a value
      {"Missing", "", "", "dflt"},                                         // nowhere
      {"Mixed", "one two three four", "one two three four", "dflt"},       // text, CDATA, child texts
  };
  for (const TCase& C : Cases) {
    EXPECT_EQ(XmlGetValue(Axis, C.Name), C.Value) << C.Name;
    EXPECT_EQ(XmlGetValueOrParent(Axis, C.Name), C.OrParent) << C.Name;
    EXPECT_EQ(GetAttrOrParent(Axis, C.Name, "dflt"), C.AttrOrParent) << C.Name;
  }
  EXPECT_EQ(XmlGetValue(Axis, "Missing", "dflt"), "dflt");
  EXPECT_EQ(XmlGetValue(Axis, "Empty", "dflt"), "dflt");
  EXPECT_EQ(XmlGetValue(Axis.child("Child"), ""), "child text");  // empty name: the node's own text
  std::string Found = "stale";
  EXPECT_TRUE(XmlGetValue(Axis, "Both", Found));
  EXPECT_EQ(Found, "own");
  EXPECT_FALSE(XmlGetValue(Axis, "Missing", Found));
  EXPECT_EQ(Found, "");
  EXPECT_FALSE(XmlGetValue(pugi::xml_node(), "Both", Found));
  // The root element's parent is the document, which is not asked (it would find the root).
  const auto Root = ParseXml("<Foo>text</Foo>");
  EXPECT_EQ(XmlGetValueOrParent(Root->document_element(), "Foo"), "");
}

TEST_F(XmlValues, ChildTextsIgnoreLetterCaseAndSkipEmptyTexts) {
  EXPECT_EQ(XmlGetChildTexts(Axis, "Menu", ";"), "a;b;c");
  EXPECT_EQ(XmlGetChildTexts(Axis, "Child", " | "), "child text | second child");
  EXPECT_EQ(XmlGetChildTexts(Axis, "Both", ";"), "");  // attributes are not consulted
}

TEST_F(XmlValues, NumbersAreScriptExpressions) {
  RunScript(std::string_view("k := 10"));
  const auto Doc = ParseXml(R"(<N Expr="90*pi/180" Var="k + 0.5" Bad="(1 +"/>)");
  const pugi::xml_node N = Doc->document_element();
  EXPECT_NEAR(XmlGetFloat(N, "Expr"), kPi / 2, 1e-12);
  EXPECT_NEAR(XmlGetFloat(N, "Var"), 10.5, 1e-12);
  EXPECT_EQ(XmlGetFloat(N, "Missing"), 0);
  EXPECT_EQ(XmlGetFloat(pugi::xml_node(), "Expr"), 0);
  EXPECT_THROW(XmlGetFloat(N, "Bad"), EQuorvexError);
}

TEST_F(XmlValues, IntegersRoundHalvesToEven) {
  EXPECT_EQ(XmlGetInt(Axis, "Number", -1), 6);
  EXPECT_EQ(XmlGetInt(Axis, "Half", -1), 2);
  EXPECT_EQ(XmlGetInt(Axis, "Odd", -1), 4);
  EXPECT_EQ(XmlGetInt(Axis, "Missing", -7), -7);
  EXPECT_EQ(XmlGetInt(Axis, "Empty", -7), -7);
  RunScript(std::string_view("n := 17"));
  const auto Doc = ParseXml(R"(<P Repeat="n"><C/></P>)");
  const pugi::xml_node C = Doc->document_element().child("C");
  EXPECT_EQ(XmlGetIntOrParent(C, "Repeat", 1), 17);
  EXPECT_EQ(XmlGetIntOrParent(C, "Other", 1), 1);
  EXPECT_EQ(RoundToInt(std::nan(""), 5), 5);
  EXPECT_EQ(RoundToInt(1e20, 0), 2147483647);
  EXPECT_EQ(RoundToInt(-0.5, 9), 0);
}

TEST_F(XmlValues, ColoursAreHexTextsOrExpressions) {
  RunScript(std::string_view("Red := 'FF0000'; Grey := 808080"));
  const auto Doc = ParseXml(R"(<C Hex="00ff80" Spaced=" 0000FF " None="-1" Name="Red" Number="Grey"
                                  Concat="'00' + '00FF'" Bad="Nonsense("/>)");
  const pugi::xml_node C = Doc->document_element();
  struct TCase {
    const char* Name;
    TColor Expected;
  };
  const TCase Cases[] = {
      {"Hex", 0x80FF00},     // red low byte: 00 red, ff green, 80 blue
      {"Spaced", 0xFF0000},  // trimmed; blue in the high byte
      {"None", -1},
      {"Name", 0x0000FF},    // an expression giving a colour text
      {"Number", 0x808080},  // an expression whose number reads as six digits
      {"Concat", 0xFF0000},
      {"Missing", 0x123456},  // the default
  };
  for (const TCase& Case : Cases) EXPECT_EQ(XmlGetColor(C, Case.Name, 0x123456), Case.Expected) << Case.Name;
  EXPECT_THROW(XmlGetColor(C, "Bad", -1), EQuorvexError);
}

TEST_F(XmlValues, VectorsFromAttributeOrChildElement) {
  TVector V(5, 5, 5);
  ASSERT_TRUE(XmlGetVector(V, Axis, "Vec"));  // the attribute wins over the child element
  EXPECT_EQ(V, TVector(1, 4, -3));
  ASSERT_TRUE(XmlGetVector(V, Axis, "Point"));  // child element: X, Y, Z, a missing one is 0
  EXPECT_NEAR(V.x(), 0.5, 1e-12);
  EXPECT_EQ(V.y(), 0);
  EXPECT_NEAR(V.z(), kPi, 1e-12);
  TVector Unchanged(5, 5, 5);
  EXPECT_FALSE(XmlGetVector(Unchanged, Axis, "Nowhere"));
  EXPECT_EQ(Unchanged, TVector(5, 5, 5));
  EXPECT_EQ(GetVectorFromString("1; 2"), TVector(1, 2, 0));
  EXPECT_EQ(GetVectorFromString(" 1 ;2;3;4"), TVector(1, 2, 3));
}

TEST_F(XmlTest, NumberListsAcceptExpressionsAndScriptArrays) {
  RunScript(std::string_view("a[0] := 1; a[1] := 2.5; a[3] := 9; s[0] := 'x'; list := '3; 4'"));
  struct TCase {
    const char* Text;
    std::vector<TReal> Expected;
  };
  const TCase Cases[] = {
      {"1; 2*2;3", {1, 4, 3}},
      {"1;;2;", {1, 0, 2, 0}},  // empty items count as 0
      {"", {}},
      {"  ", {}},
      {"a", {1, 2.5}},          // the array ends at its first gap
      {"a; 5; a", {1, 2.5, 5, 1, 2.5}},
      {"list", {3, 4}},         // a variable holding the list text
  };
  for (const TCase& C : Cases) {
    const std::vector<TReal> Got = GetFloatsFromString(C.Text);
    ASSERT_EQ(Got.size(), C.Expected.size()) << C.Text;
    for (size_t i = 0; i < Got.size(); ++i) EXPECT_NEAR(Got[i], C.Expected[i], 1e-12) << C.Text << " item " << i;
  }
  // Not arrays of numbers, so evaluated as expressions, which the interpreter refuses: s[0] is
  // a text; b also exists as a plain variable (only the host can make both).
  EXPECT_THROW(GetFloatsFromString("s"), EQuorvexError);
  RunScript(std::string_view("b := 7"));
  SharedScript().SetValue(std::string_view("b[0]"), TVariant::Integer(4));
  EXPECT_THROW(GetFloatsFromString("b"), EQuorvexError);
}

TEST_F(XmlTest, VectorListsRepeatOverArrayComponents) {
  RunScript(std::string_view("v[0] := 1; v[1] := 2; w[0] := 10; w[1] := 20; w[2] := 30; k := 3"));
  struct TCase {
    const char* Text;
    std::vector<TVector> Expected;
  };
  const TCase Cases[] = {
      {"v; 0; 0", {{1, 0, 0}, {2, 0, 0}}},
      {"v; k; w", {{1, 3, 10}, {2, 3, 20}}},  // until the shorter array ends
      {"1; 2; k", {{1, 2, 3}}},
      {"1", {{1, 0, 0}}},
      {"", {}},
      {"  ", {}},
  };
  for (const TCase& C : Cases) {
    std::vector<TVector> Got = {{7, 7, 7}};  // appended to
    GetVectorsFromString(C.Text, Got);
    ASSERT_EQ(Got.size(), C.Expected.size() + 1) << C.Text;
    for (size_t i = 0; i < C.Expected.size(); ++i) EXPECT_EQ(Got[i + 1], C.Expected[i]) << C.Text << " vector " << i;
  }
}

TEST_F(XmlTest, LayerSetsMarkIndicesAndRanges) {
  RunScript(std::string_view("top := 4"));
  struct TCase {
    const char* Text;
    TLayerFlags Expected;
  };
  const TCase Cases[] = {
      {"0;2-3", {true, false, true, true, false}},
      {"3-1", {false, false, false, false, false}},
      {"0-0", {true, false, false, false, false}},
      {"7", {false, false, false, false, false}},
      {"-2", {true, true, true, false, false}},  // the empty lower bound is 0
      {"3-", {false, false, false, true, false}},
      {"1-9", {false, false, false, false, false}},
      {"1-2-4", {false, true, true, false, false}},  // a third part is ignored
      {" 1 ; ; top ", {false, true, false, false, true}},
      {"0.6; 2.5", {false, true, true, false, false}},  // rounded, halves to even
      {"", {false, false, false, false, false}},
  };
  for (const TCase& C : Cases) {
    TLayerFlags Flags(5, false);
    GetLayersFromString(C.Text, Flags);
    EXPECT_EQ(Flags, C.Expected) << C.Text;
  }
}

TEST_F(XmlTest, LayerItemsThatNameNoLayerAreReported) {
  const struct {
    const char* Text;
    std::vector<std::string> Unused;
  } Cases[] = {
      {"0;2-3", {}}, {" 7 ", {"7"}}, {"1; 3-1 ;9-9", {"3-1", "9-9"}}, {"1-9;4", {"1-9"}}, {"-9", {"-9"}}, {"", {}},
  };
  for (const auto& C : Cases) {
    TLayerFlags Flags(5, false);
    std::vector<std::string> Unused;
    GetLayersFromString(C.Text, Flags, &Unused);
    EXPECT_EQ(Unused, C.Unused) << C.Text;
  }
}

TEST(XmlNumbers, WrittenWithFifteenDigitsAndAPoint) {
  struct TCase {
    TReal Value;
    const char* Text;
  };
  const TCase Cases[] = {
      {kPi / 2, "1.5707963267949"}, {0.1L, "0.1"}, {-2.5L, "-2.5"}, {3, "3"},
      {1e20L, "1e+20"},             {1.0L / 3, "0.333333333333333"}, {0, "0"},
  };
  // A locale with a decimal comma must not reach the texts.
  struct TComma : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
  };
  const std::locale Saved = std::locale::global(std::locale(std::locale::classic(), new TComma));
  for (const TCase& C : Cases) EXPECT_EQ(XmlFloatToStr(C.Value), C.Text);
  EXPECT_EQ(XmlVectorToStr(TVector(1, -0.5L, 2)), "1; -0.5; 2");
  std::locale::global(Saved);
}

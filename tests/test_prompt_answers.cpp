// What the engine is started with and what is typed at its prompts, worked out without any process.
#include "EngineLaunch.h"
#include "PromptAnswers.h"

#include <QTest>

using Chunks = QList<QByteArray>;
// The data columns are stored and fetched through Qt's meta-type system, so the list type is
// registered with it by its alias.
Q_DECLARE_METATYPE(Chunks)

namespace {
// Question and hint are one text ending in a line break, and the two prompts differ only in the
// words owner and user. That one word decides which password is typed.
const QByteArray OwnerPrompt = "Please enter the owner password to use on the output PDF.\n"
                               "   It can be empty, or have a maximum of 32 characters:\n";
const QByteArray UserPrompt = "Please enter the user password to use on the output PDF.\n"
                              "   It can be empty, or have a maximum of 32 characters:\n";
} // namespace

// Each slot ending in _data fills the table for the slot of the same name, which then runs once
// per row. Prompt handling and command planning are tested apart; both meet in the password
// answers that a plan holds and an Answerer types.
class TestPromptAnswers : public QObject
{
    Q_OBJECT
private slots:
    void answersFollowTheirPrompts_data();
    void answersFollowTheirPrompts();
    void argumentsAndFolders_data();
    void argumentsAndFolders();
    void environment();
};

// The lists printed and typed run in parallel: typed[i] is what must come back from reading
// printed[i], and an empty entry means that piece gets no reply.
void TestPromptAnswers::answersFollowTheirPrompts_data()
{
    QTest::addColumn<QString>("owner"); // empty: not asked for
    QTest::addColumn<QString>("user");
    QTest::addColumn<Chunks>("printed"); // what the engine prints, piece by piece
    QTest::addColumn<Chunks>("typed");   // what is typed after each piece
    QTest::addColumn<bool>("done");      // the input is closed at the end

    // The answer goes out as UTF-8 with a line break added: "ö wn" becomes c3 b6, then " wn" and
    // the break. Blanks and quotes are typed as they are, with no escaping.
    QTest::newRow("owner, then user")
        << "ö wn"
        << "u \"2\"" << Chunks{OwnerPrompt, UserPrompt} << Chunks{"\xc3\xb6 wn\n", "u \"2\"\n"} << true;
    // The test body queues the owner's answer first, so handing answers out in queue order would
    // type "o" at the user prompt and fail here.
    QTest::newRow("told apart by wording, not by order")
        << "o"
        << "u" << Chunks{UserPrompt, OwnerPrompt} << Chunks{"u\n", "o\n"} << true;
    // Neither "Please ent" nor "er the Owner pass" is enough to act on; the reply comes with
    // "word\n". The capital O also requires matching without regard to case.
    QTest::newRow("a prompt cut in pieces is answered once it is whole")
        << "o"
        << "" << Chunks{"Please ent", "er the Owner pass", "word\n"} << Chunks{"", "", "o\n"} << true;
    // The noise ends without a line break and runs straight into the prompt, so a prompt must be
    // found even where it does not begin a line.
    QTest::newRow("warnings before the prompt are passed over")
        << "o"
        << "" << Chunks{"Warning: something\nmore noise ", OwnerPrompt} << Chunks{"", "o\n"} << true;
    // After the owner's answer the user's is still waiting for its prompt, so the input has to
    // stay open and done is false.
    QTest::newRow("nothing is typed ahead of the second prompt")
        << "o"
        << "u" << Chunks{OwnerPrompt, "Some output\n"} << Chunks{"o\n", ""} << false;
    // Closing is final: the owner prompt that follows is one the answerer knows, yet it gets
    // nothing, and done is true although the owner's answer was never used.
    QTest::newRow("an unknown prompt closes the input")
        << "o"
        << "" << Chunks{"Please enter the password for the input PDF\n", OwnerPrompt} << Chunks{"", ""}
        << true;
    // With both passwords empty the answerer gets an empty list, so even a known prompt is met
    // with silence.
    QTest::newRow("nothing to answer: closed from the start")
        << ""
        << "" << Chunks{OwnerPrompt} << Chunks{""} << true;
    // PROMPT is also the word that stands in for a password among the arguments. Here it is an
    // ordinary password and must be typed like one.
    QTest::newRow("the prompt keyword typed as a password")
        << "PROMPT"
        << "" << Chunks{OwnerPrompt} << Chunks{"PROMPT\n"} << true;
    // The owner's answer is used up by the first prompt. The repeat must not receive "u" instead;
    // it closes the input with the user's answer left over.
    QTest::newRow("a prompt asked twice is not answered twice")
        << "o"
        << "u" << Chunks{OwnerPrompt, OwnerPrompt} << Chunks{"o\n", ""} << true;
}

// One Answerer is fed the pieces in order, because it has to remember a half-read prompt and the
// answers already given from one Read to the next.
void TestPromptAnswers::answersFollowTheirPrompts()
{
    QFETCH(QString, owner);
    QFETCH(QString, user);
    QFETCH(Chunks, printed);
    QFETCH(Chunks, typed);
    QFETCH(bool, done);
    std::vector<PromptAnswers::Answer> answers;
    // An empty password adds no answer at all, which is different from an answer with an empty
    // line.
    if (!owner.isEmpty())
        answers.push_back({EngineArgument::Kind::OwnerPassword, owner.toUtf8()});
    if (!user.isEmpty())
        answers.push_back({EngineArgument::Kind::UserPassword, user.toUtf8()});
    PromptAnswers::Answerer answerer(std::move(answers));
    // The sizes are compared before the loop, since typed is indexed with a position that is only
    // checked against printed.
    QCOMPARE(printed.size(), typed.size());
    for (qsizetype i = 0; i < printed.size(); ++i)
        QCOMPARE(answerer.Read(printed[i]), typed[i]);
    QCOMPARE(answerer.inputDone(), done);
}

// The column answers is only a count of the passwords held back for the prompts; their texts are
// checked against the arguments in the test body.
void TestPromptAnswers::argumentsAndFolders_data()
{
    using Kind = EngineArgument::Kind;
    QTest::addColumn<EngineCommand>("command");
    QTest::addColumn<QList<QByteArray>>("arguments");
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<int>("answers");

    // Both files lie in one folder, so both go through descriptor 3 and the Chinese folder name
    // disappears from the arguments. The nine words keep their number and order.
    const EngineCommand usual{
        {Kind::Program, "/e/pdftk"},     {Kind::Path, "/d/文档/in.pdf"}, {Kind::Word, "output"},
        {Kind::Path, "/d/文档/out.pdf"}, {Kind::Word, "owner_pw"},       {Kind::OwnerPassword, "secret"},
        {Kind::Word, "user_pw"},         {Kind::UserPassword, "u"},      {Kind::Word, "dont_ask"}};
    QTest::newRow("one folder for both files, passwords as PROMPT")
        << usual << QList<QByteArray>{"/e/pdftk", "/proc/self/fd/3/in.pdf",
                                      "output",   "/proc/self/fd/3/out.pdf",
                                      "owner_pw", "PROMPT",
                                      "user_pw",  "PROMPT",
                                      "dont_ask"}
        << QStringList{"/d/文档"} << 2;
    // Descriptors are numbered from 3, the first after standard input, output and error, in the
    // order the folders first appear: /a gets 3 and /b gets 4.
    QTest::newRow("two folders, two descriptors")
        << EngineCommand{{Kind::Program, "/e/pdftk"}, {Kind::Path, "/a/x.pdf"}, {Kind::Path, "/b/y.pdf"}}
        << QList<QByteArray>{"/e/pdftk", "/proc/self/fd/3/x.pdf", "/proc/self/fd/4/y.pdf"}
        << QStringList{"/a", "/b"} << 0;
    // A refused folder uses up no number and is left out of folders, so /a still gets 3 and not 4.
    QTest::newRow("a folder that cannot be opened is passed as it is")
        << EngineCommand{{Kind::Program, "/e/pdftk"}, {Kind::Path, "/nope/x.pdf"}, {Kind::Path, "/a/y.pdf"}}
        << QList<QByteArray>{"/e/pdftk", "/nope/x.pdf", "/proc/self/fd/3/y.pdf"} << QStringList{"/a"} << 0;
    // A name without a folder counts as lying in ".". With the descriptor path in front, the
    // argument no longer starts with "A=", which pdftk would read as a handle.
    QTest::newRow("a relative name that reads like a handle")
        << EngineCommand{{Kind::Program, "/e/pdftk"}, {Kind::Path, "A=b.pdf"}}
        << QList<QByteArray>{"/e/pdftk", "/proc/self/fd/3/A=b.pdf"} << QStringList{"."} << 0;
    // The kind decides, not the text: "/d/x.pdf" marked as a password opens no folder and is
    // replaced by PROMPT.
    QTest::newRow("a password that looks like a path or a keyword stays secret")
        << EngineCommand{{Kind::Program, "/e/pdftk"}, {Kind::OwnerPassword, "/d/x.pdf"}}
        << QList<QByteArray>{"/e/pdftk", "PROMPT"} << QStringList{} << 1;
}

void TestPromptAnswers::argumentsAndFolders()
{
    QFETCH(EngineCommand, command);
    QFETCH(QList<QByteArray>, arguments);
    QFETCH(QStringList, folders);
    QFETCH(int, answers);
    QStringList asked;
    // The callback takes the place of opening a folder. It notes each request and refuses only
    // /nope, so no folder named in the table has to exist.
    const EngineLaunch::Plan plan = EngineLaunch::PlanArguments(command, [&asked](const QString& folder) {
        asked << folder;
        return folder != "/nope";
    });
    QCOMPARE(QList<QByteArray>(plan.arguments.begin(), plan.arguments.end()), arguments);
    QCOMPARE(plan.folders, folders);
    QCOMPARE(int(plan.answers.size()), answers);
    for (const PromptAnswers::Answer& answer : plan.answers)
        QVERIFY(!plan.arguments.empty() && !arguments.contains(answer.line)); // never on the command line
    // Each folder is opened once, however many files are in it.
    QCOMPARE(asked.size(), QSet<QString>(asked.begin(), asked.end()).size());
}

void TestPromptAnswers::environment()
{
    const std::vector<QByteArray> inherited{"HOME=/home/u", "LC_ALL=zh_CN.GBK", "JAVA_TOOL_OPTIONS=-Xmx1g",
                                            "NAME=\xff\xfe not UTF-8", "EMPTY="};
    // The second argument replaces by name and does not merge: the inherited JAVA_TOOL_OPTIONS is
    // dropped whole, so -Xmx1g survives only because the new value repeats it.
    const std::vector<QByteArray> env =
        EngineLaunch::Environment(inherited, {"JAVA_TOOL_OPTIONS=-Xmx1g -XX:TieredStopAtLevel=1"});
    // Untouched entries come first in their old order, including the empty value and the bytes
    // that are not UTF-8. Then comes the fixed LC_ALL, then the replacement, so each name occurs
    // once.
    QCOMPARE(QList<QByteArray>(env.begin(), env.end()),
             (QList<QByteArray>{"HOME=/home/u", "NAME=\xff\xfe not UTF-8", "EMPTY=", "LC_ALL=C.UTF-8",
                                "JAVA_TOOL_OPTIONS=-Xmx1g -XX:TieredStopAtLevel=1"}));
}

QTEST_GUILESS_MAIN(TestPromptAnswers)
#include "test_prompt_answers.moc"

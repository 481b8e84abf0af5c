// sealwright-java-engine: the Java engine kept running for a whole job. Started with "--serve <pid>
// <libjvm> <class path> <main class>", it starts one Java virtual machine in this process and runs
// each request's command line through the engine's entry point that returns its exit status instead
// of ending the machine. A request is the engine's own words (passwords as the word PROMPT) and the
// answers to its prompts; its folders arrive as descriptors 3, 4, ..., as for a run of its own, and
// the engine's standard input, output and error are this request's alone. The job reads the lines
// the engine printed, then "Done: written|refused|failed" for its exit status 0, 1 or 2 and above.
// JNI rather than a Java class of our own: a Java program cannot take descriptors from a socket,
// and the engine's files must reach it only through the folders the job opened.
#include "PromptAnswers.h"
#include "ServeChannel.h"
#include "ServeGuard.h"
#include "ServeProtocol.h"

#include <jni.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int Unexpected = 2;
// The folders of a request are placed at 3, 4, ...: the machine's own files must lie above them.
constexpr int FirstFreeDescriptor = 3 + int(ServeProtocol::MaxFolders) + 1;

struct Setup
{
    std::string libjvm;
    std::string classPath;
    std::string mainClass; // with dots
};

int g_socket = -1;  // the job's socket, moved off standard input and output
int g_nothing = -1; // /dev/null, for standard input and output between requests
JavaVM* g_vm = nullptr;
JNIEnv* g_env = nullptr;
jclass g_main = nullptr;
jmethodID g_entry = nullptr;
jclass g_string = nullptr;

void Say(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += size_t(n);
    }
}

// Why the machine cannot start: the job then runs the engine once per file instead.
std::string StartMachine(const Setup& setup)
{
    void* library = ::dlopen(setup.libjvm.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return std::string("cannot load ") + setup.libjvm + ": " + ::dlerror();
    using Create = jint (*)(JavaVM**, void**, void*);
    const auto create = reinterpret_cast<Create>(::dlsym(library, "JNI_CreateJavaVM"));
    if (create == nullptr)
        return "no JNI_CreateJavaVM in " + setup.libjvm;
    std::string classPath = "-Djava.class.path=" + setup.classPath;
    // -Xrs: the machine leaves SIGTERM and SIGINT to the guard, which ends the group.
    std::string reduceSignals = "-Xrs";
    JavaVMOption options[] = {{classPath.data(), nullptr}, {reduceSignals.data(), nullptr}};
    JavaVMInitArgs arguments{};
    arguments.version = JNI_VERSION_10;
    arguments.nOptions = 2;
    arguments.options = options;
    arguments.ignoreUnrecognized = JNI_FALSE;
    if (create(&g_vm, reinterpret_cast<void**>(&g_env), &arguments) != JNI_OK)
        return "the Java virtual machine did not start";
    std::string name = setup.mainClass;
    for (char& c : name)
        c = c == '.' ? '/' : c;
    g_main = g_env->FindClass(name.c_str());
    g_string = g_env->FindClass("java/lang/String");
    if (g_main != nullptr)
        g_entry = g_env->GetStaticMethodID(g_main, "main_noexit", "([Ljava/lang/String;)I");
    if (g_env->ExceptionCheck() || g_main == nullptr || g_entry == nullptr || g_string == nullptr) {
        g_env->ExceptionClear();
        return "the engine has no entry point that returns: " + setup.mainClass + ".main_noexit";
    }
    g_main = static_cast<jclass>(g_env->NewGlobalRef(g_main));
    g_string = static_cast<jclass>(g_env->NewGlobalRef(g_string));
    return {};
}

// A word as the Java launcher makes it from an argument: its bytes decoded as UTF-8.
jstring JavaString(const std::string& word)
{
    jbyteArray bytes = g_env->NewByteArray(jsize(word.size()));
    g_env->SetByteArrayRegion(bytes, 0, jsize(word.size()), reinterpret_cast<const jbyte*>(word.data()));
    static jmethodID fromBytes = g_env->GetMethodID(g_string, "<init>", "([BLjava/lang/String;)V");
    jstring utf8 = g_env->NewStringUTF("UTF-8");
    auto* text = static_cast<jstring>(g_env->NewObject(g_string, fromBytes, bytes, utf8));
    g_env->DeleteLocalRef(bytes);
    g_env->DeleteLocalRef(utf8);
    return text;
}

// The engine's buffered output written out, as the machine does when a run of its own ends.
void FlushStandardStreams()
{
    jclass system = g_env->FindClass("java/lang/System");
    for (const char* name : {"out", "err"}) {
        jfieldID field = g_env->GetStaticFieldID(system, name, "Ljava/io/PrintStream;");
        jobject stream = g_env->GetStaticObjectField(system, field);
        jclass type = g_env->GetObjectClass(stream);
        g_env->CallVoidMethod(stream, g_env->GetMethodID(type, "flush", "()V"));
        g_env->DeleteLocalRef(type);
        g_env->DeleteLocalRef(stream);
    }
    g_env->DeleteLocalRef(system);
    g_env->ExceptionClear();
}

// What the engine printed, as whole lines, its end only, and none the job would take for the
// request's end.
std::string Lines(const std::string& printed)
{
    constexpr size_t Kept = 8192;
    std::string lines;
    size_t start = printed.size() > Kept ? printed.size() - Kept : 0;
    while (start < printed.size()) {
        size_t end = printed.find('\n', start);
        if (end == std::string::npos)
            end = printed.size();
        const std::string line = printed.substr(start, end - start);
        if (line.rfind(ServeProtocol::DonePrefix, 0) != 0)
            lines += line + '\n';
        start = end + 1;
    }
    return lines;
}

// What the entry left behind collected now, so that the machine's memory stays that of one entry,
// not of the garbage of many.
void CollectGarbage()
{
    jclass system = g_env->FindClass("java/lang/System");
    g_env->CallStaticVoidMethod(system, g_env->GetStaticMethodID(system, "gc", "()V"));
    g_env->DeleteLocalRef(system);
    g_env->ExceptionClear();
}

struct Request
{
    std::vector<std::string> words;
    std::vector<PromptAnswers::Answer> answers;
};

bool Decode(const std::string& payload, Request& request)
{
    const std::optional<ServeProtocol::Fields> fields = ServeProtocol::DecodeFields(payload);
    if (!fields)
        return false;
    for (const auto& [name, value] : *fields) {
        const QByteArray line(value.data(), qsizetype(value.size()));
        if (name == "word")
            request.words.push_back(value);
        else if (name == "owner")
            request.answers.push_back({EngineArgument::Kind::OwnerPassword, line});
        else if (name == "user")
            request.answers.push_back({EngineArgument::Kind::UserPassword, line});
        else if (name == "current")
            request.answers.push_back({EngineArgument::Kind::CurrentPassword, line});
        else
            return false;
    }
    return !request.words.empty();
}

// Reads what the engine prints, answers its prompts, and keeps it all for the job.
void Converse(int printed, int input, std::vector<PromptAnswers::Answer> answers, std::string& kept)
{
    PromptAnswers::Answerer answerer(std::move(answers));
    bool inputOpen = true;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(printed, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        kept.append(buffer, size_t(n));
        const QByteArray typed = answerer.Read(QByteArrayView(buffer, n));
        if (inputOpen && !typed.isEmpty())
            Say(input, typed.toStdString());
        if (inputOpen && answerer.inputDone()) {
            ::close(input);
            inputOpen = false;
        }
    }
    if (inputOpen)
        ::close(input);
}

// One request: the engine's exit status, or -1 when the machine itself failed.
int RunEntry(const Request& request, std::string& printed)
{
    int in[2];
    int out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
        return -1;
    // The engine's standard input and output are this request's pipes; its errors go to the job's
    // pipe for them, as the machine's own always do.
    ::dup2(in[0], STDIN_FILENO);
    ::dup2(out[1], STDOUT_FILENO);
    ::close(in[0]);
    ::close(out[1]);
    std::thread conversation(Converse, out[0], in[1], request.answers, std::ref(printed));

    jobjectArray words = g_env->NewObjectArray(jsize(request.words.size()), g_string, nullptr);
    for (size_t i = 0; i < request.words.size(); ++i) {
        jstring word = JavaString(request.words[i]);
        g_env->SetObjectArrayElement(words, jsize(i), word);
        g_env->DeleteLocalRef(word);
    }
    int status = g_env->CallStaticIntMethod(g_main, g_entry, words);
    if (g_env->ExceptionCheck()) {
        g_env->ExceptionDescribe(); // on the engine's standard error: the job reads it
        g_env->ExceptionClear();
        status = -1;
    }
    g_env->DeleteLocalRef(words);
    FlushStandardStreams();
    CollectGarbage();
    // The request's pipes closed: the conversation sees the end of what was printed.
    ::dup2(g_nothing, STDIN_FILENO);
    ::dup2(g_nothing, STDOUT_FILENO);
    conversation.join();
    ::close(out[0]);
    return status;
}

// The request's folders closed; their places kept taken, so that the machine's own files never
// come to lie where the next request's folders go.
void ReleaseFolders()
{
    for (int fd = 3; fd < FirstFreeDescriptor; ++fd)
        ::dup2(g_nothing, fd);
}

int ServeRequests(const Setup& setup)
{
    g_nothing = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    g_socket = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, FirstFreeDescriptor);
    if (g_nothing < 0 || g_socket < 0)
        return Unexpected;
    ReleaseFolders();
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO})
        ::dup2(g_nothing, fd);
    bool started = false;
    for (;;) {
        const std::optional<std::string> payload = ServeChannel::Receive(g_socket);
        Request request;
        if (!payload || !Decode(*payload, request)) {
            ReleaseFolders();
            return 0;
        }
        if (!started) {
            // At the first request, so that the machine's own lines reach the job as that request's.
            if (const std::string why = StartMachine(setup); !why.empty()) {
                ReleaseFolders();
                Say(g_socket,
                    "Unavailable: " + why + "\n" + ServeProtocol::DoneLine(ServeProtocol::Result::Failed));
                return Unexpected;
            }
            started = true;
        }
        std::string printed;
        const int status = RunEntry(request, printed);
        ReleaseFolders();
        printed = Lines(printed);
        const ServeProtocol::Result result = status == 0   ? ServeProtocol::Result::Written
                                             : status == 1 ? ServeProtocol::Result::Refused
                                                           : ServeProtocol::Result::Failed;
        Say(g_socket, printed + ServeProtocol::DoneLine(result));
        // A machine that failed may be in any state: the next entry gets a new one.
        if (result == ServeProtocol::Result::Failed)
            return 0;
    }
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 6 || std::string(argv[1]) != ServeProtocol::ServeWord) {
        std::fprintf(stderr, "usage: %s %s <pid> <libjvm> <class path> <main class>\n", argv[0],
                     ServeProtocol::ServeWord);
        return Unexpected;
    }
    const Setup setup{argv[3], argv[4], argv[5]};
    return ServeGuard::Run(argv[2], [&setup] { return ServeRequests(setup); });
}

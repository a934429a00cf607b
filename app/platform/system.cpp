// The program's start, its instance and resources, accelerators, the code page of 8-bit text
// and movable memory blocks.
#include <strings.h>

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QSocketNotifier>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <cstring>
#include <new>
#include <string>

#include "app/platform/layer_internal.h"
#include "app/platform/program.h"

namespace {

struct CodePage {
  QStringDecoder decoder{"windows-1252", QStringConverter::Flag::Stateless};
  QStringEncoder encoder{"windows-1252", QStringConverter::Flag::Stateless};
  bool utf8 = false;
};

// The length of text less an incomplete UTF-8 sequence at its end: a field cut inside a
// character shows the characters before it, never a part of it.
qsizetype completeUtf8Length(const char* text, qsizetype size) {
  qsizetype start = size;
  while (start > 0 && size - start < 4 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80)
    --start;
  if (start == 0) return size;
  const auto lead = static_cast<unsigned char>(text[start - 1]);
  const qsizetype needed = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  return size - (start - 1) < needed ? start - 1 : size;
}

CodePage& codePage() {
  static CodePage page;
  return page;
}

template <class T>
const T* findResource(HINSTANCE instance, std::span<const NamedResource<T>>(ResourceSet::*list),
                      const char* name) {
  if (instance == nullptr || instance->resources == nullptr || name == nullptr) return nullptr;
  for (const NamedResource<T>& entry : instance->resources->*list) {
    if (entry.name != nullptr && strcasecmp(entry.name, name) == 0) return entry.resource;
  }
  return nullptr;
}

HICON iconFromTemplate(const IconTemplate& icon) {
  if (icon.xpm.empty()) return nullptr;
  auto object = std::make_unique<IconObject>();
  object->image = QImage(icon.xpm.data());
  if (object->image.isNull()) return nullptr;
  HICON handle = object.get();
  layer().icons.push_back(std::move(object));
  return handle;
}

}  // namespace

// ---- text

QString decodeText(const char* text, int length) {
  if (text == nullptr) return QString();
  auto size = length < 0 ? static_cast<qsizetype>(std::strlen(text)) : static_cast<qsizetype>(length);
  if (codePage().utf8) size = completeUtf8Length(text, size);
  return codePage().decoder.decode(QByteArrayView(text, size));
}

QString decodeWindowsText(const char* text, int length) {
  if (text == nullptr || length <= 0) return QString();
  static QStringDecoder decoder{"windows-1252", QStringConverter::Flag::Stateless};
  return decoder.decode(QByteArrayView(text, length));
}

std::string encodeText(const QString& text) {
  const QByteArray bytes = codePage().encoder.encode(text);
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

QString decodeFileName(const char* text, int length) {
  if (text == nullptr) return QString();
  const auto size = length < 0 ? static_cast<qsizetype>(std::strlen(text)) : static_cast<qsizetype>(length);
  return QFile::decodeName(QByteArray(text, size));
}

std::string encodeFileName(const QString& text) {
  const QByteArray bytes = QFile::encodeName(text);
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

QString decodeWindowText(HWND window, const char* text, int length) {
  return isLive(window) && window->fileNames ? decodeFileName(text, length) : decodeText(text, length);
}

std::string encodeWindowText(HWND window, const QString& text) {
  return isLive(window) && window->fileNames ? encodeFileName(text) : encodeText(text);
}

BOOL SetFileNameText(HWND window, BOOL fileNames) {
  if (!isLive(window)) return 0;
  const bool was = window->fileNames;
  window->fileNames = fileNames != 0;
  // The text already set is shown again in its encoding.
  const std::string text = window->text;
  if (was != window->fileNames) SendMessage(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  return 1;
}

BOOL setCodePage(const char* name) {
  if (name == nullptr) return 0;
  QStringDecoder decoder(name, QStringConverter::Flag::Stateless);
  QStringEncoder encoder(name, QStringConverter::Flag::Stateless);
  if (!decoder.isValid() || !encoder.isValid()) return 0;
  codePage().utf8 = QString::fromLatin1(decoder.name()).compare("UTF-8", Qt::CaseInsensitive) == 0;
  codePage().decoder = std::move(decoder);
  codePage().encoder = std::move(encoder);
  return 1;
}

// ---- instance and program

HINSTANCE createInstance(const ResourceSet& resources) {
  auto instance = std::make_unique<InstanceObject>();
  instance->resources = &resources;
  HINSTANCE handle = instance.get();
  layer().instances.push_back(std::move(instance));
  ensureEventHub();
  return handle;
}

void ensureEventHub() {
  Layer& state = layer();
  if (state.hub != nullptr || QCoreApplication::instance() == nullptr) return;
  state.hub = new EventHub;
  QCoreApplication::instance()->installEventFilter(state.hub);
  state.font = QApplication::font();
}

// ---- a request to end the program from outside

namespace {

// The signal handler's end of a pipe and the message loop's: a handler may only write.
int terminationPipe[2] = {-1, -1};

void noteTerminationRequest(int) {
  const char byte = 1;
  const ssize_t written = write(terminationPipe[1], &byte, 1);
  (void)written;  // a full pipe already holds a request
}

// What the desktop does with Alt+F4 or a session's end: each top-level window that no other
// window owns is asked to close, and its procedure decides.
void askWindowsToClose() {
  for (HWND window : std::vector<HWND>(layer().windows.begin(), layer().windows.end())) {
    if (isLive(window) && window->parent == nullptr && window->kind == WindowKind::ordinary &&
        window->frame != nullptr)
      window->frame->close();
  }
}

// SIGTERM (`kill`, the end of a session) and SIGINT (Ctrl+C in the terminal that started the
// program) become that request, delivered by the message loop; the program then ends as from
// its close box, its files closed. Armed once the loop runs.
void watchTerminationRequests() {
  if (pipe2(terminationPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(terminationPipe[0], QSocketNotifier::Read, layer().hub);
  QObject::connect(notifier, &QSocketNotifier::activated, [] {
    char bytes[16];
    while (read(terminationPipe[0], bytes, sizeof bytes) > 0) {
    }
    askWindowsToClose();
  });
  struct sigaction action = {};
  action.sa_handler = noteTerminationRequest;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

}  // namespace

int runProgram(int argc, char** argv, const ResourceSet& resources, WinMainProcedure winMain) {
  QApplication application(argc, argv);
  QApplication::setApplicationName("Vantorix");
  QApplication::setQuitOnLastWindowClosed(false);
  HINSTANCE instance = createInstance(resources);
  QTimer::singleShot(0, &watchTerminationRequests);
  const ProgramArguments arguments(argv + std::min(argc, 1), argv + argc);
  const int result = winMain(instance, nullptr, arguments, SW_SHOWNORMAL);
  for (HWND window : std::vector<HWND>(layer().windows.begin(), layer().windows.end())) {
    if (isLive(window)) DestroyWindow(window);
  }
  return result;
}

// ---- resources

HCURSOR LoadCursor(HINSTANCE, const char* name) {
  static CursorObject arrow;
  // The system has the arrow; a name it lacks gives none.
  if (name != nullptr && std::strcmp(name, IDC_ARROW) == 0) return &arrow;
  return nullptr;
}

HICON LoadIcon(HINSTANCE instance, const char* name) {
  const IconTemplate* icon = findResource(instance, &ResourceSet::icons, name);
  return icon != nullptr ? iconFromTemplate(*icon) : nullptr;
}

HMENU LoadMenu(HINSTANCE instance, const char* name) {
  const MenuTemplate* menu = findResource(instance, &ResourceSet::menus, name);
  return menu != nullptr ? menuFromTemplate(*menu, true) : nullptr;
}

HACCEL LoadAccelerators(HINSTANCE instance, const char* name) {
  const AcceleratorTable* table = findResource(instance, &ResourceSet::accelerators, name);
  if (table == nullptr) return nullptr;
  auto object = std::make_unique<AcceleratorObject>();
  object->entries.assign(table->entries.begin(), table->entries.end());
  HACCEL handle = object.get();
  layer().accelerators.push_back(std::move(object));
  return handle;
}

const DialogTemplate* findDialogTemplate(HINSTANCE instance, const char* name) {
  return findResource(instance, &ResourceSet::dialogs, name);
}

// ---- accelerators

namespace {

bool entryMatches(const AcceleratorEntry& entry, WPARAM key, uint32_t modifiers) {
  if ((entry.flags & FVIRTKEY) == 0 || entry.key != key) return false;
  const bool control = (entry.flags & FCONTROL) != 0;
  const bool alt = (entry.flags & FALT) != 0;
  const bool shift = (entry.flags & FSHIFT) != 0;
  return control == ((modifiers & keyBitControl) != 0) && alt == ((modifiers & keyBitAlt) != 0) &&
         shift == ((modifiers & keyBitShift) != 0);
}

}  // namespace

bool matchesAnyAccelerator(WPARAM key, uint32_t modifiers) {
  for (const auto& table : layer().accelerators) {
    for (const AcceleratorEntry& entry : table->entries) {
      if (entryMatches(entry, key, modifiers)) return true;
    }
  }
  return false;
}

int TranslateAccelerator(HWND window, HACCEL table, MSG* message) {
  if (!isLive(window) || table == nullptr || message == nullptr) return 0;
  if (message->message != WM_KEYDOWN && message->message != WM_SYSKEYDOWN) return 0;
  // The modifiers held with the input message GetMessage answered last.
  const uint32_t modifiers = layer().keyState;
  for (const AcceleratorEntry& entry : table->entries) {
    if (!entryMatches(entry, message->wParam, modifiers)) continue;
    const MenuItem* item = window->menu != nullptr ? findMenuItem(window->menu, entry.command) : nullptr;
    if (item != nullptr && (item->flags & (MF_GRAYED | MF_DISABLED)) != 0) return 1;
    SendMessage(window, WM_COMMAND, entry.command, MAKELONG(0, 1));
    return 1;
  }
  return 0;
}

// ---- memory

HGLOBAL GlobalAlloc(UINT flags, DWORD bytes) {
  auto* block = new (std::nothrow) MemoryBlock;
  if (block == nullptr) return nullptr;
  try {
    block->bytes.assign(bytes, 0);
  } catch (const std::bad_alloc&) {
    delete block;
    return nullptr;
  }
  (void)flags;  // every block starts zero-filled
  return block;
}

void* GlobalLock(HGLOBAL block) {
  if (block == nullptr) return nullptr;
  ++block->locks;
  return block->bytes.empty() ? static_cast<void*>(block) : block->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL block) {
  if (block == nullptr || block->locks == 0) return 0;
  --block->locks;
  return block->locks != 0 ? 1 : 0;
}

DWORD GlobalSize(HGLOBAL block) { return block != nullptr ? static_cast<DWORD>(block->bytes.size()) : 0; }

HGLOBAL GlobalFree(HGLOBAL block) {
  delete block;
  return nullptr;
}

// ---- clipboard

namespace {

// Open between OpenClipboard and CloseClipboard; text set meanwhile reaches the desktop's
// clipboard when it closes.
bool clipboardOpen = false;

}  // namespace

BOOL OpenClipboard(HWND) {
  if (clipboardOpen) return 0;
  clipboardOpen = true;
  return 1;
}

BOOL EmptyClipboard() {
  if (!clipboardOpen) return 0;
  QGuiApplication::clipboard()->clear();
  return 1;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
  auto* block = static_cast<HGLOBAL>(data);
  if (!clipboardOpen || format != CF_TEXT || block == nullptr) return nullptr;
  const std::vector<unsigned char>& bytes = block->bytes;
  const auto end = std::find(bytes.begin(), bytes.end(), 0);
  QGuiApplication::clipboard()->setText(
      decodeText(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(end - bytes.begin())));
  GlobalFree(block);
  return data;
}

BOOL CloseClipboard() {
  if (!clipboardOpen) return 0;
  clipboardOpen = false;
  return 1;
}

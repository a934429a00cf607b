#include "app/resources/tabview_resources.h"

#include "app/check_window.h"
#include "app/code_page_menu.h"
#include "app/export_dialog.h"
#include "app/resources/check_dialogs.h"
#include "app/resources/export_dialog_template.h"
#include "app/resources/expr_filter_template.h"
#include "app/resources/fileopen_dialog.h"
#include "app/resources/find_dialogs.h"
#include "app/resources/index_dialog_templates.h"
#include "app/resources/memo_dialog.h"
#include "app/resources/printersetup_dialog.h"
#include "app/resources/view_dialogs.h"
#include "app/shell.h"

namespace {

#include "app/resources/vantorix.xpm"

constexpr UINT grayed = MF_STRING | MF_GRAYED;

constexpr MenuItemTemplate fileItems[] = {
    {"&Open...\tCtrl+F12", cmdOpenFile, MF_STRING}, {"&Structure...\tF4", cmdStructure, grayed},
    {"&Info...\tF5", cmdFileInfo, grayed},          {"&Check File...", cmdCheckFile, grayed},
    {"E&xport...", cmdExport, grayed},               {"&Exit\tAlt+F4", cmdExit, MF_STRING},
    {"&About...\tF9", cmdAbout, MF_STRING},
};
constexpr MenuItemTemplate indexItems[] = {
    {"&Open...\tF2", cmdOpenIndex, grayed},
    {"&Close...\tF3", cmdCloseIndex, grayed},
};
// Filled for each table that opens (code_page_menu.h).
constexpr MenuItemTemplate codePageItems[] = {
    {"(no table open)", firstCodePageCommand, grayed},
};
constexpr MenuItemTemplate dataViewItems[] = {
    {"&Hide...\tF7", cmdHide, grayed},
    {"&Unhide...\tF8", cmdUnhide, grayed},
    {"&Code Page", 0, MF_POPUP, menuOf(codePageItems)},
};
constexpr MenuItemTemplate findItems[] = {
    {"Set Filter &On...\tAlt+N", cmdFilterOn, grayed},
    {"Set Filter O&ff\tAlt+F", cmdFilterOff, grayed},
    {"Filter by &Expression...\tCtrl+E", cmdFilterExpression, grayed},
    {"&Seek...\tAlt+S", cmdSeek, grayed},
    {"Goto &Top\tCtrl+Home", cmdGotoTop, grayed},
    {"Goto &Bottom\tCtrl+End", cmdGotoBottom, grayed},
    {"Goto &First Field\tHome", cmdFirstField, grayed},
    {"Goto &Last Field\tEnd", cmdLastField, grayed},
    {nullptr, 0, MF_SEPARATOR},
    {"&Find...\tCtrl+F", cmdFind, grayed},
    {"Find &Next\tCtrl+F3", cmdFindNext, grayed},
    {"Find &Previous\tShift+F3", cmdFindPrevious, grayed},
    {"&Go to Record...\tCtrl+G", cmdGotoRecord, grayed},
};
constexpr MenuItemTemplate printItems[] = {
    {"&Screen...", cmdPrintScreen, grayed},
    {"&File...", cmdPrintFile, grayed},
};
constexpr MenuItemTemplate tabviewBar[] = {
    {"&File", 0, MF_POPUP, menuOf(fileItems)},          {"&Index", 0, MF_POPUP, menuOf(indexItems)},
    {"&Data View", 0, MF_POPUP, menuOf(dataViewItems)}, {"Fi&nd Record", 0, MF_POPUP, menuOf(findItems)},
    {"&Print", 0, MF_POPUP, menuOf(printItems)},
};
constexpr MenuTemplate tabviewMenu = menuOf(tabviewBar);

constexpr MenuItemTemplate structureBar[] = {
    {"&Print...", structPrintCommand, MF_STRING},
};
constexpr MenuTemplate structureMenu = menuOf(structureBar);

constexpr AcceleratorEntry mainAccelerators[] = {
    {FVIRTKEY | FCONTROL, VK_F12, cmdOpenFile},
    {FVIRTKEY, VK_F4, cmdStructure},
    {FVIRTKEY, VK_F5, cmdFileInfo},
    {FVIRTKEY, VK_F9, cmdAbout},
    {FVIRTKEY, VK_F2, cmdOpenIndex},
    {FVIRTKEY, VK_F3, cmdCloseIndex},
    {FVIRTKEY, VK_F7, cmdHide},
    {FVIRTKEY, VK_F8, cmdUnhide},
    {FVIRTKEY | FCONTROL, VK_HOME, cmdGotoTop},
    {FVIRTKEY | FCONTROL, VK_END, cmdGotoBottom},
    {FVIRTKEY | FCONTROL, VK_PRIOR, cmdPageUp},
    {FVIRTKEY | FCONTROL, VK_NEXT, cmdPageDown},
    {FVIRTKEY | FALT, 'N', cmdFilterOn},
    {FVIRTKEY | FALT, 'F', cmdFilterOff},
    {FVIRTKEY | FALT, 'S', cmdSeek},
    {FVIRTKEY | FCONTROL, 'C', cmdCopyRows},
    // Find and Go to; F3 alone closes an index, so the next find is Ctrl+F3.
    {FVIRTKEY | FCONTROL, 'F', cmdFind},
    {FVIRTKEY | FCONTROL, VK_F3, cmdFindNext},
    {FVIRTKEY | FSHIFT, VK_F3, cmdFindPrevious},
    {FVIRTKEY | FCONTROL, 'G', cmdGotoRecord},
    // Keys of today's programs, beyond the first ones.
    {FVIRTKEY | FCONTROL, 'O', cmdOpenFile},
    {FVIRTKEY | FCONTROL, 'E', cmdFilterExpression},
    {FVIRTKEY | FCONTROL, VK_OEM_PLUS, cmdZoomIn},
    {FVIRTKEY | FCONTROL | FSHIFT, VK_OEM_PLUS, cmdZoomIn},  // "+" typed with Shift
    {FVIRTKEY | FCONTROL, VK_OEM_MINUS, cmdZoomOut},
    {FVIRTKEY | FCONTROL, '0', cmdZoomReset},
};
constexpr AcceleratorTable mainMenuAccelerators{mainAccelerators};

constexpr IconTemplate tabviewIcon{vantorix_xpm};

constexpr NamedResource<MenuTemplate> menus[] = {
    {"TABVIEW", &tabviewMenu},
    {"FSTRUCT", &structureMenu},
};
constexpr NamedResource<AcceleratorTable> accelerators[] = {
    {"MAINMENU", &mainMenuAccelerators},
};
constexpr NamedResource<DialogTemplate> dialogs[] = {
    {"FILEOPEN", &fileOpenDialog},
    {"HIDEFIELD", &hideFieldDialog},
    {"SEEK", &seekDialog},
    {"LOCATE", &locateDialog},
    {"EXPRFILTER", &exprFilterDialog},
    {"PRINTERSETUP", &printerSetupDialogTemplate},
    {"INDEXOPEN", &indexOpenDialog},
    {"INDEXCLOSE", &indexCloseDialog},
    {"MEMOVIEW", &memoViewDialog},
    {"CHECKFILE", &checkFileDialog},
    {"CHECKSAVE", &checkSaveDialog},
    {"FIND", &findDialog},
    {"GOTORECORD", &gotoRecordDialog},
    {"EXPORT", &exportDialog},
    {"EXPORTPROGRESS", &exportProgressDialog},
};
constexpr NamedResource<IconTemplate> icons[] = {
    {"TABVIEW", &tabviewIcon},
};

}  // namespace

const ResourceSet& tabviewResources() {
  static const ResourceSet resources{menus, accelerators, dialogs, icons};
  return resources;
}

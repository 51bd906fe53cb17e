#include "editor/console.h"

#include "common/bytestrings.h"
#include "common/textio.h"
#include "platform/dosplatform.h"

namespace {

const char kBanner[] =
    "Kalvex Ver.0.31\n"
    "This program is 某うぇあ／某つ〜る :-).\n";

// Ends with a line feed of its own: line output adds the empty line.
const char kHelp[] =
    "Kalvex : 環境変数操作ツール\n"
    "使用法\n"
    "[起動オプション]\n"
    "-root\t\t\t: ルートの環境変数を対象とする\n"
    "\t\t\t（指定しない場合は親プロセスの環境変数を対象）\n"
    "-quiet\t\t\t: 起動時一切のメッセージを表示しない\n"
    "-e \"コマンド\"\t\t: コマンドラインモードでの実行を指示\n"
    "\n"
    "[コマンド]\n"
    "??\t\t\t: 全ての環境変数の内容を表示\n"
    "環境変数名?\t\t: 環境変数の内容を表示\n"
    "環境変数名=文字列\t: 環境変数の値として文字列を設定\n"
    "環境変数名=\t\t: 環境変数名に割り当てられた内容をクリア\n"
    "+環境変数名=文字列\t: 環境変数の内容の手前に文字列を挿入\n"
    "環境変数名+=文字列\t: 環境変数の内容の後ろに文字列を結合\n"
    "bye\t\t\t: 環境変数をセーブして終了\n"
    "^Z\t\t\t: 同上\n"
    "^C\t\t\t: 環境変数をセーブせずに終了\n"
    "q!\t\t\t: 環境変数をセーブせずに終了\n";

// Handles 0 and 1 stay what they are for the whole run.
bool atConsole;

void pauseForKey()
{
    writeError("--- more ---");
    readKeyNoEcho();  // any key goes on
    writeError("\r\n");
}

}  // namespace

void askConsole() { atConsole = isConsole(kStdIn) && isConsole(kStdOut); }

bool talkingToConsole() { return atConsole; }

void showPrompt()
{
    if (talkingToConsole())
        writeString(">");
}

void listEntries(const char* first)
{
    uint16_t shown = 0;  // definitions written at the console since the last pause
    for (const char* p = first; *p; p += strLength(p) + 1) {
        writeLine(p);
        if (talkingToConsole() && ++shown == kPageLines) {
            pauseForKey();
            shown = 0;
        }
    }
}

void showBanner() { writeError(kBanner); }

void showHelp() { writeLine(kHelp); }

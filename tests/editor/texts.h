// Kalvex's fixed texts as they reach the streams: Shift-JIS bytes, every
// line feed as CR LF.
#ifndef TESTS_EDITOR_TEXTS_H
#define TESTS_EDITOR_TEXTS_H

const char kBannerBytes[] =
    "Kalvex Ver.0.31\r\n"
    "This program is 某うぇあ／某つ〜る :-).\r\n";

// 19 lines and the empty line that line output adds.
const char kHelpBytes[] =
    "Kalvex : 環境変数操作ツール\r\n"
    "使用法\r\n"
    "[起動オプション]\r\n"
    "-root\t\t\t: ルートの環境変数を対象とする\r\n"
    "\t\t\t（指定しない場合は親プロセスの環境変数を対象）\r\n"
    "-quiet\t\t\t: 起動時一切のメッセージを表示しない\r\n"
    "-e \"コマンド\"\t\t: コマンドラインモードでの実行を指示\r\n"
    "\r\n"
    "[コマンド]\r\n"
    "??\t\t\t: 全ての環境変数の内容を表示\r\n"
    "環境変数名?\t\t: 環境変数の内容を表示\r\n"
    "環境変数名=文字列\t: 環境変数の値として文字列を設定\r\n"
    "環境変数名=\t\t: 環境変数名に割り当てられた内容をクリア\r\n"
    "+環境変数名=文字列\t: 環境変数の内容の手前に文字列を挿入\r\n"
    "環境変数名+=文字列\t: 環境変数の内容の後ろに文字列を結合\r\n"
    "bye\t\t\t: 環境変数をセーブして終了\r\n"
    "^Z\t\t\t: 同上\r\n"
    "^C\t\t\t: 環境変数をセーブせずに終了\r\n"
    "q!\t\t\t: 環境変数をセーブせずに終了\r\n"
    "\r\n";

#endif

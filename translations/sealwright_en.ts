<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>Cli</name>
    <message>
        <source>；第一行没有当作列名，因为%1，且其中也没有“%2”</source>
        <translation>; the first row was not taken for names because %1, and it has no “%2” either</translation>
    </message>
    <message>
        <source>%1 需要一个值</source>
        <translation>%1 needs a value</translation>
    </message>
    <message>
        <source>密码不能写在命令行上：本机的其他用户能从进程列表中读到它。请用 --owner-password-file 和 --user-password-file 给出密码</source>
        <translation>passwords are never taken on the command line: other users of this machine can read them from the process list. Give them with --owner-password-file and --user-password-file</translation>
    </message>
    <message>
        <source>--encryption 只能是 aes128 或 aes256</source>
        <translation>--encryption takes aes128 or aes256</translation>
    </message>
    <message>
        <source>未知的选项：%1</source>
        <translation>unknown option: %1</translation>
    </message>
    <message>
        <source>无法读取密码文件：%1（%2）</source>
        <translation>cannot read the password file: %1 (%2)</translation>
    </message>
    <message>
        <source>没有输入密码</source>
        <translation>no password was typed</translation>
    </message>
    <message>
        <source>两次输入的密码不一致</source>
        <translation>the two passwords typed differ</translation>
    </message>
    <message>
        <source>正在停止：当前文件完成后结束</source>
        <translation>stopping once the file in hand is done</translation>
    </message>
    <message>
        <source>没有管理员密码：请用 --owner-password-file 给出</source>
        <translation>no owner password: give it with --owner-password-file</translation>
    </message>
    <message>
        <source>管理员密码：</source>
        <translation>Owner password: </translation>
    </message>
    <message>
        <source>再次输入管理员密码：</source>
        <translation>Owner password again: </translation>
    </message>
    <message>
        <source>用户密码（可留空）：</source>
        <translation>User password (may be empty): </translation>
    </message>
    <message>
        <source>再次输入用户密码：</source>
        <translation>User password again: </translation>
    </message>
    <message>
        <source>无法写入报告：%1（%2）</source>
        <translation>cannot write the report: %1 (%2)</translation>
    </message>
    <message>
        <source>用 sealwright-cli --help 查看用法</source>
        <translation>see sealwright-cli --help</translation>
    </message>
    <message>
        <source>没有找到 PDF 文档</source>
        <translation>No PDF documents found</translation>
    </message>
    <message>
        <source>表格的列只能和 --passwords 一起给出</source>
        <translation>table columns go only with --passwords</translation>
    </message>
    <message>
        <source>--passwords 需要 --key-column 和 --user-password-column</source>
        <translation>--passwords needs --key-column and --user-password-column</translation>
    </message>
    <message>
        <source>无法读取密码表格：%1（%2）</source>
        <translation>cannot read the password table: %1 (%2)</translation>
    </message>
    <message>
        <source>表格中没有这一列：%1（有：%2）</source>
        <translation>the table has no column %1 (it has: %2)</translation>
    </message>
    <message>
        <source>缺少命令：sealwright-cli protect|change|unprotect [选项] 文件或文件夹...</source>
        <translation>no command: sealwright-cli protect|change|unprotect [options] FILE|FOLDER...</translation>
    </message>
    <message>
        <source>没有给出要处理的文件或文件夹</source>
        <translation>no files or folders given</translation>
    </message>
    <message>
        <source>unprotect 不设置新密码或权限：只需 --current-password-file</source>
        <translation>unprotect sets no new passwords or rights: give only --current-password-file</translation>
    </message>
    <message>
        <source>当前密码只用于 change 和 unprotect：protect 的文件还没有密码</source>
        <translation>current passwords are for change and unprotect only: the files protect takes have none yet</translation>
    </message>
    <message>
        <source>--passwords 需要 --key-column 和 --current-password-column</source>
        <translation>--passwords needs --key-column and --current-password-column</translation>
    </message>
    <message>
        <source>--allow 只能是：%1</source>
        <translation>--allow takes only: %1</translation>
    </message>
    <message>
        <source>密码文件中没有密码：%1</source>
        <translation>the password file holds no password: %1</translation>
    </message>
    <message>
        <source>没有文件现在的密码：请用 --current-password-file 给出</source>
        <translation>no current password for the files: give it with --current-password-file</translation>
    </message>
    <message>
        <source>文件现在的管理员密码：</source>
        <translation>The files&apos; current owner password: </translation>
    </message>
    <message>
        <source>报告不能写到 %1：%2</source>
        <translation>the report cannot go to %1: %2</translation>
    </message>
    <message>
        <source>这是要处理的文件</source>
        <translation>it is one of the files to be done</translation>
    </message>
    <message>
        <source>这是本程序给要处理的文件所起的名称</source>
        <translation>it is a name this program gives a file to be done (its copy, backup or failure name)</translation>
    </message>
    <message>
        <source>那里已有一个不是本程序所写报告的文件，不会覆盖它</source>
        <translation>a file that is not a report this program wrote is there; it is never replaced</translation>
    </message>
    <message>
        <source>文件夹不存在</source>
        <translation>its folder does not exist</translation>
    </message>
    <message>
        <source>那里刚出现了另一个文件，不会覆盖它</source>
        <translation>another file has just appeared there; it is never replaced</translation>
    </message>
    <message>
        <source>表格中没有这一列：%1（读取的是第一张工作表“%2”，它有：%3）</source>
        <translation>the table has no column %1 (the first worksheet, “%2”, was read; it has: %3)</translation>
    </message>
    <message>
        <source>表格的第一行对应列出的文件，按数据读取</source>
        <translation>the first row of the table names a listed file, so it is read as data</translation>
    </message>
    <message>
        <source>表格的第一行是列名：%1（如果它是数据，请加 --no-header）</source>
        <translation>the first row of the table is the column names: %1 (if it is data, add --no-header)</translation>
    </message>
    <message>
        <source>--no-user-password 不能和 --user-password-file 或 --user-password-column 一起给出</source>
        <translation>--no-user-password cannot be given with --user-password-file or --user-password-column</translation>
    </message>
    <message>
        <source>密码文件 %1 的第一行超过 %2 个字节，不是密码</source>
        <translation>the first line of the password file %1 is longer than %2 bytes: no password</translation>
    </message>
    <message>
        <source>密码文件 %1 超过 %2 个字节</source>
        <translation>the password file %1 is larger than %2 bytes</translation>
    </message>
    <message>
        <source>%1 秒内没有程序向 %2 写入密码（它是没有写入者的命名管道）</source>
        <translation>no program wrote a password to %2 within %1 seconds (a named pipe nothing writes to)</translation>
    </message>
    <message>
        <source>密码文件 %1 含有零字节：它是没有字节顺序标记的 UTF-16 或二进制文件；请存为 UTF-8 文本</source>
        <translation>the password file %1 holds zero bytes: it is UTF-16 without a byte-order mark, or not text; save it as UTF-8 text</translation>
    </message>
    <message>
        <source>密码文件 %1 不是 UTF-8 文本；请存为 UTF-8</source>
        <translation>the password file %1 is not UTF-8 text; save it as UTF-8</translation>
    </message>
    <message>
        <source>无法从标准输入读取密码：输入在这一行之前就结束了</source>
        <translation>cannot read a password from standard input: the input ended before its line</translation>
    </message>
    <message>
        <source>标准输入的一行超过 %1 个字节，不是密码</source>
        <translation>a line of standard input is longer than %1 bytes: no password</translation>
    </message>
    <message>
        <source>用户密码文件 %1 没有给出密码（第一行是空的）；要让副本不用密码就能打开，请改用 --no-user-password</source>
        <translation>the user password file %1 gives no password (its first line is empty); for copies that open without a password, use --no-user-password instead</translation>
    </message>
    <message>
        <source>没有给出用户密码：表格中没有的文件，副本不用密码就能打开（如确是此意，请加 --no-user-password）</source>
        <translation>no user password was given: the copies of files the table has no row for open without a password (add --no-user-password if that is meant)</translation>
    </message>
    <message>
        <source>没有给出用户密码：副本不用密码就能打开（如确是此意，请加 --no-user-password）</source>
        <translation>no user password was given: the copies open without a password (add --no-user-password if that is meant)</translation>
    </message>
    <message>
        <source>密码以空格开头或结尾：读者输入密码时看不到这些空格，很可能漏掉</source>
        <translation>a password starts or ends with a blank: a reader typing it cannot see the blank and will likely leave it out</translation>
    </message>
    <message>
        <source>--no-backup 不能和 --output-folder 一起给出：写到输出文件夹时原文件从不改动</source>
        <translation>--no-backup cannot go with --output-folder: writing into an output folder never touches an original</translation>
    </message>
    <message>
        <source>未知的命令：%1（只有 protect、change、unprotect、watch）</source>
        <translation>unknown command: %1 (only protect, change, unprotect, watch)</translation>
    </message>
    <message>
        <source>--settle 需要 0 到 86400 之间的秒数</source>
        <translation>--settle needs a number of seconds from 0 to 86400</translation>
    </message>
    <message>
        <source>--rescan 需要 0.1 到 86400 之间的秒数</source>
        <translation>--rescan needs a number of seconds from 0.1 to 86400</translation>
    </message>
    <message>
        <source>--failed-folder 和 --remove-originals 只用于 watch</source>
        <translation>--failed-folder and --remove-originals are for watch only</translation>
    </message>
    <message>
        <source>watch 需要一个要监视的文件夹</source>
        <translation>watch needs one folder to watch</translation>
    </message>
    <message>
        <source>watch 需要 --output-folder</source>
        <translation>watch needs --output-folder</translation>
    </message>
    <message>
        <source>watch 只加密：不取表格中的密码，也不取当前密码</source>
        <translation>watch only protects: it takes no password table and no current password</translation>
    </message>
    <message>
        <source>watch 的报告只能写到文件：标准输出上已有每个文件的一行</source>
        <translation>a watch writes its report to a file only: standard output already has a line per file</translation>
    </message>
    <message>
        <source>无法新建%1 %2</source>
        <translation>cannot create the %1 %2</translation>
    </message>
    <message>
        <source>%1 %2 不是文件夹</source>
        <translation>the %1 %2 is not a folder</translation>
    </message>
    <message>
        <source>%1 %2 不可写（%3）</source>
        <translation>the %1 %2 cannot be written to (%3)</translation>
    </message>
    <message>
        <source>%1不能是要处理的文件夹本身：%2</source>
        <translation>the %1 cannot be the folder given: %2</translation>
    </message>
    <message>
        <source>输出文件夹</source>
        <translation>output folder</translation>
    </message>
    <message>
        <source>失败文件夹</source>
        <translation>failed folder</translation>
    </message>
    <message>
        <source>--password-length 需要 %1 到 %2 之间的整数</source>
        <translation>--password-length needs a whole number from %1 to %2</translation>
    </message>
    <message>
        <source>--password-characters 只能是 letters、symbols 或 digits</source>
        <translation>--password-characters is letters, symbols or digits</translation>
    </message>
    <message>
        <source>watch 使用给出的密码：不生成密码，也不写密码表或邮件合并文件</source>
        <translation>watch uses the passwords given: it makes none and writes no password table or mail-merge file</translation>
    </message>
    <message>
        <source>unprotect 不设置新密码：不生成、不写出也不评判密码</source>
        <translation>unprotect sets no new password: none is made, written or judged</translation>
    </message>
    <message>
        <source>--generate-passwords 为没有用户密码的文件生成密码：不能再给出 --user-password-file 或 --no-user-password</source>
        <translation>--generate-passwords makes the user passwords: --user-password-file and --no-user-password cannot be given with it</translation>
    </message>
    <message>
        <source>生成的密码要写到某处：请给出 --write-passwords 或 --mail-merge</source>
        <translation>passwords that are made must be written somewhere: give --write-passwords or --mail-merge</translation>
    </message>
    <message>
        <source>--password-template 只能和 --generate-passwords 一起给出</source>
        <translation>--password-template is only for --generate-passwords</translation>
    </message>
    <message>
        <source>--mail-merge 需要 --passwords 和 --recipient-column</source>
        <translation>--mail-merge needs --passwords and --recipient-column</translation>
    </message>
    <message>
        <source>--include-owner-passwords 只能和 --write-passwords 一起给出</source>
        <translation>--include-owner-passwords is only for --write-passwords</translation>
    </message>
    <message>
        <source>--password-template：%1</source>
        <translation>--password-template: %1</translation>
    </message>
    <message>
        <source>管理员密码弱（%1）：猜出它的人能打开文件并取得全部权限</source>
        <translation>weak owner password (%1): whoever guesses it opens the file with every right</translation>
    </message>
    <message>
        <source>用户密码弱（%1）：拿到副本的人能猜出它并打开文件</source>
        <translation>weak user password (%1): whoever has the copy can guess it and open the file</translation>
    </message>
    <message>
        <source>有弱密码，按 --require-strong 不运行任务；没有改动任何文件</source>
        <translation>a password is weak: with --require-strong the job does not run; no file was touched</translation>
    </message>
    <message>
        <source>--write-passwords 和 --mail-merge 不能是同一个文件</source>
        <translation>--write-passwords and --mail-merge cannot be the same file</translation>
    </message>
    <message>
        <source>报告从不写出密码：--report 不能是密码表或邮件合并文件</source>
        <translation>the report never holds passwords: --report cannot be the password table or the mail-merge file</translation>
    </message>
    <message>
        <source>用法：sealwright-cli protect [选项] 文件或文件夹...
      sealwright-cli change --current-password-file 文件 [选项] 文件或文件夹...
      sealwright-cli unprotect --current-password-file 文件 [选项] 文件或文件夹...
      sealwright-cli watch --output-folder 文件夹 [选项] 要监视的文件夹

protect   给 PDF 文件加上密码保护，每个文件旁边写出“&lt;文件名&gt;（已加密）.pdf”。
change    用管理员密码打开已加密的文件，换上新的密码、权限和加密方式，
          写出“&lt;文件名&gt;（已改密码）.pdf”。
unprotect 用管理员密码打开已加密的文件，写出不带任何密码的“&lt;文件名&gt;（已解除密码）.pdf”。
watch     一直运行（直到 Ctrl+C 或 SIGTERM），把出现在文件夹（包括子文件夹）中的每个 PDF
          文件完整写好后加密到输出文件夹；已处理的文件记在工作目录中，重新启动后不会重复处理。
副本通过检查后，原文件保留为备份（*.bak），或在 --no-backup 时删除；没有副本会覆盖已有的文件。
文件夹中的 PDF 文件（包括子文件夹）都会处理，本程序写出的副本除外。

选项：
  --owner-password-file 文件   从文件的第一行读取（新的）管理员密码（- 表示标准输入）
  --user-password-file 文件    从文件的第一行读取（新的）用户密码（- 表示标准输入）
  --no-user-password           不设用户密码：副本无需密码即可打开（只有改变权限需要管理员密码）
  --current-password-file 文件 change 和 unprotect：文件现在的密码，每行一个，依次尝试
                               （- 表示标准输入的其余各行）；需要管理员密码
  --allow 权限[,权限...]       读者保留的权限：%1
  --encryption aes128|aes256   加密方式（默认 aes128）
  --no-backup                  成功后删除原文件，不保留备份
  --output-folder 文件夹       副本写到这个文件夹中，用原文件的名称，保持所给文件夹的子文件夹结构；
                               原文件不改名、不移动、不删除（文件夹不存在时会新建）
  --settle 秒数                watch：文件大小和时间这么久不变、且没有程序在写它时才处理（默认 3；
                               网络共享和 FUSE 磁盘上默认 30）
  --rescan 秒数                watch：除了系统的通知，每隔这么久查看一次文件夹（默认 10）
  --failed-folder 文件夹       watch：加密失败的文件移到这里（默认留在原处）
  --remove-originals           watch：副本通过全部检查后删除原文件（默认保留）
  --also-signed                带数字签名的文件也处理（签名将失效；原文件总是保留）
  --keep-dates                 副本使用原文件的修改时间和访问时间
  --null                       每个文件的三项（结果、路径、原因）各以 NUL 结尾，原样输出，
                               供脚本读取（如 find -print0）；默认一行一个文件，以制表符分隔，
                               路径中的制表符显示为 ⇥，换行显示为 ⏎
  --report 文件.csv            把结果写成新的 CSV 文件（- 表示标准输出；watch 接着写自己的报告）
  --passwords 表格             每个文件使用表格中自己的密码（CSV、XLSX 或 ODS）
  --key-column 列              表格中对应文件名的列（列名，或从 1 开始的列号）
  --user-password-column 列    表格中（新的）用户密码所在的列
  --owner-password-column 列   表格中（新的）管理员密码所在的列（不给出时都使用上面的管理员密码）
  --current-password-column 列 表格中文件现在的密码所在的列（change 和 unprotect）
  --others-use-typed-password  表格中没有的文件使用上面给出的密码
  --no-header                  表格没有列名：第一行也是数据（列只能用列号给出）
  --generate-passwords         为没有用户密码的文件各生成一个随机密码（表格中密码为空的行；没有表格时
                               每个文件）；需要 --write-passwords 或 --mail-merge
  --password-length 长度       生成的密码的长度（默认 12，8 到 32）
  --password-characters 字符   letters（字母和数字，不含 0、O、o、1、l、I；默认）、symbols（另加 !#$%&amp;*?）
                               或 digits
  --password-template 模板     按模板生成：{列} 是这一行该列的内容，# 是一位随机数字，? 是一个随机字母或
                               数字，\ 使下一个字符照原样出现（例如 {工号}####）
  --write-passwords 文件.csv   把每个副本的密码写到这个新文件：文件名、键、用户密码、副本（只有自己可读，
                               不覆盖已有的文件）
  --include-owner-passwords    密码表中也写出管理员密码
  --mail-merge 文件.csv        写出邮件合并文件：收件人、附件（副本的路径）、密码、文件名（只有自己可读）
  --recipient-column 列        表格中收件人（电子邮件地址）所在的列
  --require-strong             有弱密码（一年内能猜出）时不运行任务，不改动任何文件（默认只警告）
  -h, --help                   显示本帮助
  --version                    显示版本

密码从不写在命令行或环境变量中：本机的其他用户能从进程列表中读到它们。
没有给出密码文件、而标准输入是终端时，会提示输入密码（不回显）；新密码输入两次。
每个新密码都按拿到副本的人离线猜测来评判：弱密码在标准错误上警告，只写文件名，从不写密码。

标准输出：每个文件一行：protected（或 changed、unprotected）、failed 或 skipped，文件路径，
原因（以制表符分隔）；用哪个当前密码打开了文件只写它的序号或表格行号，从不写密码本身。
按 Ctrl+C 或发送 SIGTERM 会在当前文件完成后停止；其余文件不处理。

退出状态：0 全部完成；1 有文件未完成；2 用法错误或无法运行；3 另一个任务正在进行。</source>
        <translation>Usage: sealwright-cli protect [options] FILE|FOLDER...
       sealwright-cli change --current-password-file FILE [options] FILE|FOLDER...
       sealwright-cli unprotect --current-password-file FILE [options] FILE|FOLDER...
       sealwright-cli watch --output-folder FOLDER [options] FOLDER-TO-WATCH

protect   puts password protection on PDF files; beside each file it writes &quot;&lt;name&gt;（已加密）.pdf&quot;.
change    opens protected files with their owner password and gives them new passwords, rights
          and method; it writes &quot;&lt;name&gt;（已改密码）.pdf&quot;.
unprotect opens protected files with their owner password and writes &quot;&lt;name&gt;（已解除密码）.pdf&quot;
          without any password.
watch     runs until Ctrl+C or SIGTERM and protects every PDF file that appears in a folder (and its
          sub-folders) into the output folder once it is whole; what was done is recorded in the
          work folder, so that a restart does no file twice.
Once a copy has passed its check, the original is kept as a backup (*.bak), or removed with
--no-backup; no copy ever replaces a file. A folder&apos;s PDF files (subfolders included) are taken,
less the copies this program wrote.

Options:
  --owner-password-file FILE   the (new) owner password: the file&apos;s first line (- for standard input)
  --user-password-file FILE    the (new) user password: the file&apos;s first line (- for standard input)
  --no-user-password           no user password: the copies open without one (only changing
                               the rights needs the owner password)
  --current-password-file FILE change and unprotect: the files&apos; current passwords, one a line, tried
                               in turn (- for the rest of standard input); the owner password is needed
  --allow RIGHT[,RIGHT...]     the rights a reader keeps: %1
  --encryption aes128|aes256   the encryption method (default aes128)
  --no-backup                  remove each original once its copy has passed its check
  --output-folder FOLDER       write the copies into this folder under the originals&apos; own names,
                               keeping the sub-folders of the folders given; no original is renamed,
                               moved or removed (the folder is made if it is missing)
  --settle SECONDS             watch: a file is taken once its size and time have not changed for
                               this long and no program has it open for writing (default 3;
                               30 on network shares and FUSE disks)
  --rescan SECONDS             watch: look at the folder this often besides what the system
                               reports (default 10)
  --failed-folder FOLDER       watch: files that fail are moved here (default: they stay)
  --remove-originals           watch: remove each original once its copy has passed every check
  --also-signed                take signed files too (their signature is lost; originals kept)
  --keep-dates                 the copies get the originals&apos; modification and access times
  --null                       end each of a file&apos;s three fields (result, path, reason) with a NUL,
                               nothing replaced, for scripts (as find -print0); by default one line
                               a file, tab-separated, a tab in a path shown as ⇥ and a line break as ⏎
  --report FILE.csv            write the results as CSV to a new file (- for standard output;
                               watch goes on with its own report)
  --passwords TABLE            each file its own passwords from a table (CSV, XLSX or ODS)
  --key-column COLUMN          the table&apos;s column that names the files (a name, or a number from 1)
  --user-password-column COLUMN   the column of the (new) user passwords
  --owner-password-column COLUMN  the column of the (new) owner passwords (else the one given)
  --current-password-column COLUMN  the column of the files&apos; current passwords (change, unprotect)
  --others-use-typed-password  files the table has no row for get the passwords given
  --no-header                  the table has no column names: its first row is data too
                               (columns are then given by number)
  --generate-passwords         make a random user password for each file without one (rows of the
                               table whose password is empty; without a table, every file);
                               needs --write-passwords or --mail-merge
  --password-length LENGTH     the length of the passwords made (default 12, 8 to 32)
  --password-characters SET    letters (letters and digits without 0, O, o, 1, l, I; the default),
                               symbols (the same and !#$%&amp;*?) or digits
  --password-template TEMPLATE make them from a template: {COLUMN} is the row&apos;s text in that
                               column, # a random digit, ? a random letter or digit, \ takes the
                               next character as it is (e.g. {工号}####)
  --write-passwords FILE.csv   write each copy&apos;s password to this new file: file name, key, user
                               password, copy (readable by you alone; no file is replaced)
  --include-owner-passwords    write the owner passwords into that table too
  --mail-merge FILE.csv        write a mail-merge file: recipient, attachment (the copy&apos;s path),
                               password, file name (readable by you alone)
  --recipient-column COLUMN    the table&apos;s column of the recipients (e-mail addresses)
  --require-strong             a weak password (guessable within a year) stops the job before any
                               file is touched (by default it is warned of)
  -h, --help                   show this help
  --version                    show the version

Passwords are never taken on the command line or from the environment: other users of this
machine can read those from the process list. When no password file is given and standard input
is a terminal, the passwords are asked for without echo; new ones twice.
Every new password is judged as someone holding the copy would guess it offline: weak ones are
warned of on standard error, by the file&apos;s name, never the password.

Standard output: one line per file: protected (or changed, unprotected), failed or skipped, the
path and the reason, separated by tabs; which current password opened a file is told by its
number or the table&apos;s row, never the password itself. Ctrl+C or SIGTERM stops once the file in
hand is done; the rest are left.

Exit status: 0 every file done; 1 some not; 2 bad usage or nothing could run;
3 another job is running.</translation>
    </message>
    <message>
        <source>那里已有同名的文件或文件夹，不会覆盖它：报告只写到新文件</source>
        <translation>a file or folder of that name is already there, and it is never replaced: a report only goes to a new file</translation>
    </message>
</context>
<context>
    <name>Dialogs</name>
    <message>
        <source>查看结果…</source>
        <translation>Review results…</translation>
    </message>
    <message>
        <source>复制列表</source>
        <translation>Copy list</translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv)</source>
        <translation>CSV files (*.csv)</translation>
    </message>
    <message>
        <source>加密结果.csv</source>
        <translation>protection results.csv</translation>
    </message>
    <message>
        <source>PDF文档 (*.pdf)</source>
        <translation>PDF documents (*.pdf)</translation>
    </message>
    <message>
        <source>表格 (*.csv *.xlsx *.ods *.txt)</source>
        <translation>Tables (*.csv *.xlsx *.ods *.txt)</translation>
    </message>
</context>
<context>
    <name>JobTexts</name>
    <message>
        <source>密码超过 32 个字节：qpdf、MuPDF 以及用 poppler 的阅读器（Evince、Okular）都能打开，但 poppler 的命令行工具（pdfinfo、pdftotext 等）打不开这样的文件。</source>
        <translation>A password is longer than 32 bytes: qpdf, MuPDF and the viewers built on poppler (Evince, Okular) open such files, but poppler&apos;s command-line tools (pdfinfo, pdftotext and the like) do not.</translation>
    </message>
    <message>
        <source>加密后的文件总是允许屏幕朗读（供视障人士使用）：这些文件由本程序自己的加密引擎按 PDF 2.0 标准写入，该标准不允许禁止这项权限。</source>
        <translation>The copies always let screen readers in (for the visually impaired): the program&apos;s own engine writes them as PDF 2.0 says, and PDF 2.0 allows no way to shut screen readers out.</translation>
    </message>
    <message>
        <source>控制字符 %1（如制表符、换行）</source>
        <translation>the control character %1 (such as a tab or a line break)</translation>
    </message>
    <message>
        <source>“%1”（%2，不在 Latin-1 字符集中）</source>
        <translation>“%1” (%2, which is not in Latin-1)</translation>
    </message>
    <message>
        <source>管理员密码中的%1不能使用：%2</source>
        <translation>Owner password: %1 cannot be used: %2</translation>
    </message>
    <message>
        <source>用户密码中的%1不能使用：%2</source>
        <translation>User password: %1 cannot be used: %2</translation>
    </message>
    <message>
        <source>请选择要保护的pdf文档</source>
        <translation>Please choose the PDF documents to protect</translation>
    </message>
    <message>
        <source>另一个加密任务正在进行，请等它结束后再试</source>
        <translation>Another protection job is running; please try again when it has finished</translation>
    </message>
    <message>
        <source>管理员密码不能为空</source>
        <translation>The owner password cannot be empty</translation>
    </message>
    <message>
        <source>密码不能包含制表符、换行等控制字符</source>
        <translation>Passwords cannot contain tabs, line breaks or other control characters</translation>
    </message>
    <message>
        <source>使用 AES-256 时，密码不能超过 127 个字节（一个汉字占 3 个字节）：PDF 2.0 只读取这么多</source>
        <translation>With AES-256 a password can have at most 127 bytes (a Chinese character takes 3): PDF 2.0 reads no more</translation>
    </message>
    <message>
        <source>管理员密码不能与用户密码相同</source>
        <translation>The owner password cannot be the same as the user password</translation>
    </message>
    <message>
        <source>密码含有 PDF 2.0 不允许的字符（未分配的字符、专用字符或左右方向混排的文字）</source>
        <translation>A password has characters PDF 2.0 does not allow (unassigned or private-use characters, or right-to-left and left-to-right letters mixed)</translation>
    </message>
    <message>
        <source>请输入文件现在的管理员密码：更改或解除密码要先用它打开文件</source>
        <translation>Type the files&apos; current owner password: changing or removing passwords opens the files with it first</translation>
    </message>
    <message>
        <source>使用 AES-128 时，密码只能使用西文字母、数字、空格和西文符号；中文等其他文字请选用 AES-256</source>
        <translation>With AES-128 passwords may use only Western letters, digits, spaces and symbols; for Chinese or any other language choose AES-256</translation>
    </message>
    <message>
        <source>使用 AES-128 时，密码只有前 32 个字符起作用；请用较短的密码，或选用 AES-256</source>
        <translation>With AES-128, only the first 32 characters of a password count; use a shorter one, or choose AES-256</translation>
    </message>
    <message>
        <source>PDF 密码不能包含表情符号（emoji）</source>
        <translation>PDF passwords cannot contain emoji</translation>
    </message>
    <message>
        <source>管理员密码：%1</source>
        <translation>Owner password: %1</translation>
    </message>
    <message>
        <source>用户密码：%1</source>
        <translation>User password: %1</translation>
    </message>
    <message>
        <source>密码中的全角字符按 PDF 标准视为半角（例如 １２３ 视为 123）；打开加密后的文件时，输入半角字符即可。</source>
        <translation>Full-width characters in a password count as ordinary ones, as the PDF standard says (１２３ is 123): the protected files open with the ordinary characters.</translation>
    </message>
</context>
<context>
    <name>OperationTexts</name>
    <message>
        <source>加密</source>
        <translation>Add passwords</translation>
    </message>
    <message>
        <source>已加密</source>
        <translation>Protected</translation>
    </message>
    <message>
        <source>更改密码</source>
        <translation>Change passwords</translation>
    </message>
    <message>
        <source>已更改密码</source>
        <translation>Passwords changed</translation>
    </message>
    <message>
        <source>解除密码</source>
        <translation>Remove passwords</translation>
    </message>
    <message>
        <source>已解除密码</source>
        <translation>Passwords removed</translation>
    </message>
</context>
<context>
    <name>PdfFiles</name>
    <message>
        <source>按 GB18030 读作：%1</source>
        <translation>read as GB18030: %1</translation>
    </message>
</context>
<context>
    <name>OutcomeTexts</name>
    <message>
        <source>密码文件第 %1 行的密码是它的%2</source>
        <translation>the password on line %1 of the password file is its %2</translation>
    </message>
    <message>
        <source>加密保护完成！</source>
        <translation>Protection finished!</translation>
    </message>
    <message>
        <source>加密过程意外中断。</source>
        <translation>The run stopped unexpectedly. </translation>
    </message>
    <message>
        <source>另一个加密任务正在进行。</source>
        <translation>Another protection job is running. </translation>
    </message>
    <message>
        <source>无法确认没有其他加密任务在进行。</source>
        <translation>Could not make sure that no other protection job is running. </translation>
    </message>
    <message>
        <source>加密程序无法运行。</source>
        <translation>The encryption engine could not run. </translation>
    </message>
    <message>
        <source>成功加密 %1 个文件，失败 %2 个，跳过 %3 个。</source>
        <translation>%1 protected, %2 failed, %3 skipped.</translation>
    </message>
    <message>
        <source>已加密，但原文件有损坏，读取时经过修复；原文件已保留为备份，请核对加密后的文件</source>
        <translation>Protected, but the original was damaged and had to be repaired to be read; the original is kept as a backup, please check the protected copy</translation>
    </message>
    <message>
        <source>文件已加密</source>
        <translation>The file is already encrypted</translation>
    </message>
    <message>
        <source>文件不是 PDF 或已设置打开密码</source>
        <translation>Not a PDF, or it already has an open password</translation>
    </message>
    <message>
        <source>加密后的文件未通过检查，原文件未改动</source>
        <translation>The protected copy failed the check; the original is unchanged</translation>
    </message>
    <message>
        <source>已存在同名加密文件，未覆盖；如需重新加密，请先移走旧的加密文件</source>
        <translation>A protected copy of that name exists and was not replaced; move the old copy away to protect the file again</translation>
    </message>
    <message>
        <source>没有在该目录中新建文件的权限</source>
        <translation>No permission to create files in this folder</translation>
    </message>
    <message>
        <source>文件所在的磁盘是只读的</source>
        <translation>The disk holding the file is read-only</translation>
    </message>
    <message>
        <source>磁盘空间不足</source>
        <translation>The disk is full</translation>
    </message>
    <message>
        <source>目录不可写</source>
        <translation>The folder cannot be written</translation>
    </message>
    <message>
        <source>文件在加密过程中被修改</source>
        <translation>The file was changed while it was being protected</translation>
    </message>
    <message>
        <source>加密程序长时间没有完成，文件可能已损坏</source>
        <translation>The encryption engine did not finish in time; the file may be damaged</translation>
    </message>
    <message>
        <source>加密程序被系统终止（可能是内存不足），文件未改动</source>
        <translation>The encryption engine was stopped by the system (perhaps out of memory); the file is unchanged</translation>
    </message>
    <message>
        <source>文件名含有无法识别的字符（不是 UTF-8），同一目录中另有文件显示为同一名称；请先改名</source>
        <translation>The name has characters that are not UTF-8 and reads the same as another file in its folder; rename it first</translation>
    </message>
    <message>
        <source>文件不存在</source>
        <translation>The file does not exist</translation>
    </message>
    <message>
        <source>与前一个文件的加密文件同名</source>
        <translation>Its protected copy would have the same name as an earlier file&apos;s</translation>
    </message>
    <message>
        <source>加密程序无法运行</source>
        <translation>The encryption engine could not run</translation>
    </message>
    <message>
        <source>另一个加密任务正在进行</source>
        <translation>Another protection job is running</translation>
    </message>
    <message>
        <source>未处理：加密已停止</source>
        <translation>Not processed: the job was stopped</translation>
    </message>
    <message>
        <source>工作目录和临时目录都不可写，无法确认没有其他加密任务在进行</source>
        <translation>Neither the work folder nor the runtime folder can be written, so no other protection job could be ruled out</translation>
    </message>
    <message>
        <source>无法读取文件所在的磁盘（磁盘出错，或网络共享已断开），文件未改动</source>
        <translation>The disk holding the file could not be read (a disk error, or the network share is gone); the file was not changed</translation>
    </message>
    <message>
        <source>该磁盘只能以覆盖的方式给文件改名，可能覆盖其他文件，文件未改动</source>
        <translation>This disk can rename a file only by replacing whatever has the new name, which could destroy another file; the file was not changed</translation>
    </message>
    <message>
        <source>该磁盘的文件名不能含有新文件名中的字符（例如中文或全角括号），文件未改动</source>
        <translation>File names on this disk cannot hold the characters of the copy's name (such as Chinese or full-width brackets); the file was not changed</translation>
    </message>
    <message>
        <source>文件名像加密后的副本，但它没有密码：未处理；如需加密，请单独列出此文件</source>
        <translation>Named like a protected copy, but has no password: not taken; name it alone to protect it</translation>
    </message>
    <message>
        <source>已更改密码，但原文件有损坏，读取时经过修复；原文件已保留为备份，请核对新的文件</source>
        <translation>Password changed, but the original was damaged and had to be repaired to be read; it is kept as the backup; check the new file</translation>
    </message>
    <message>
        <source>已解除密码，但原文件有损坏，读取时经过修复；原文件已保留为备份，请核对新的文件</source>
        <translation>Password removed, but the original was damaged and had to be repaired to be read; it is kept as the backup; check the new file</translation>
    </message>
    <message>
        <source>更改密码后的文件未通过检查，原文件未改动</source>
        <translation>The file with the changed password failed the check; the original is unchanged</translation>
    </message>
    <message>
        <source>解除密码后的文件未通过检查，原文件未改动</source>
        <translation>The file without the password failed the check; the original is unchanged</translation>
    </message>
    <message>
        <source>已存在同名的更改密码文件，未覆盖；如需重新更改，请先移走旧的文件</source>
        <translation>A file with the changed password's name already exists and was not overwritten; to change it again, move the old one away first</translation>
    </message>
    <message>
        <source>已存在同名的解除密码文件，未覆盖；如需重新解除，请先移走旧的文件</source>
        <translation>A file of that name without a password already exists and was not overwritten; to remove the password again, move the old one away first</translation>
    </message>
    <message>
        <source>未处理：更改密码已停止</source>
        <translation>Not done: changing passwords was stopped</translation>
    </message>
    <message>
        <source>未处理：解除密码已停止</source>
        <translation>Not done: removing passwords was stopped</translation>
    </message>
    <message>
        <source>已更改密码，但原文件有损坏，读取时经过修复；原文件未改动，请核对新的文件</source>
        <translation>Password changed, but the original was damaged and had to be repaired to be read; the original is unchanged; check the new file</translation>
    </message>
    <message>
        <source>已解除密码，但原文件有损坏，读取时经过修复；原文件未改动，请核对新的文件</source>
        <translation>Password removed, but the original was damaged and had to be repaired to be read; the original is unchanged; check the new file</translation>
    </message>
    <message>
        <source>更改密码过程意外中断</source>
        <translation>Changing passwords stopped unexpectedly</translation>
    </message>
    <message>
        <source>解除密码过程意外中断</source>
        <translation>Removing passwords stopped unexpectedly</translation>
    </message>
    <message>
        <source>文件在更改密码过程中被修改</source>
        <translation>The file was changed while its password was being changed</translation>
    </message>
    <message>
        <source>文件在解除密码过程中被修改</source>
        <translation>The file was changed while its password was being removed</translation>
    </message>
    <message>
        <source>与前一个文件更改密码后的文件同名</source>
        <translation>Its new file would have the same name as an earlier file's</translation>
    </message>
    <message>
        <source>与前一个文件解除密码后的文件同名</source>
        <translation>Its copy without a password would have the same name as an earlier file's</translation>
    </message>
    <message>
        <source>已在之前更改密码</source>
        <translation>Password changed by an earlier run</translation>
    </message>
    <message>
        <source>已在之前解除密码</source>
        <translation>Password removed by an earlier run</translation>
    </message>
    <message>
        <source>文件带有数字签名，更改密码会使签名失效</source>
        <translation>The file is digitally signed; changing its password would break the signature</translation>
    </message>
    <message>
        <source>文件带有数字签名，解除密码会使签名失效</source>
        <translation>The file is digitally signed; removing its password would break the signature</translation>
    </message>
    <message>
        <source>加密后的文件名会超过磁盘允许的长度；请先把原文件的名称改短，文件未改动</source>
        <translation>The copy's name would be longer than the disk allows; shorten the file's name first. The file was not changed</translation>
    </message>
    <message>
        <source>更改密码后的文件名会超过磁盘允许的长度；请先把原文件的名称改短，文件未改动</source>
        <translation>The new file's name would be longer than the disk allows; shorten the file's name first. The file was not changed</translation>
    </message>
    <message>
        <source>解除密码后的文件名会超过磁盘允许的长度；请先把原文件的名称改短，文件未改动</source>
        <translation>The name of the copy without a password would be longer than the disk allows; shorten the file's name first. The file was not changed</translation>
    </message>
    <message>
        <source>加密过程意外中断</source>
        <translation>The run stopped unexpectedly</translation>
    </message>
    <message>
        <source>：</source>
        <translation>: </translation>
    </message>
    <message>
        <source>失败</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>跳过</source>
        <translation>Skipped</translation>
    </message>
    <message>
        <source>（%1）</source>
        <translation> (%1)</translation>
    </message>
    <message>
        <source>备份文件名已被占用，原文件仍在原处</source>
        <translation>the backup name is taken, so the original stays where it was</translation>
    </message>
    <message>
        <source>原文件无法改为备份文件名，仍在原处</source>
        <translation>the original could not be given its backup name and stays where it was</translation>
    </message>
    <message>
        <source>原文件无法删除，已保留为备份</source>
        <translation>the original could not be removed and stays as the backup</translation>
    </message>
    <message>
        <source>；</source>
        <translation>; </translation>
    </message>
    <message>
        <source>&quot;文件名&quot;,&quot;所在文件夹&quot;,&quot;结果&quot;,&quot;原因&quot;,&quot;完整路径&quot;</source>
        <translation>&quot;File name&quot;,&quot;Folder&quot;,&quot;Result&quot;,&quot;Reason&quot;,&quot;Full path&quot;</translation>
    </message>
    <message>
        <source>表格中没有此文件的密码</source>
        <translation>The password table has no row for this file</translation>
    </message>
    <message>
        <source>表格中有两行对应此文件</source>
        <translation>Two rows of the password table name this file</translation>
    </message>
    <message>
        <source>表格中对应此文件的一行也对应其他文件</source>
        <translation>The password table row for this file names other files too</translation>
    </message>
    <message>
        <source>表格中此文件的密码不能使用</source>
        <translation>The password table row for this file cannot be used</translation>
    </message>
    <message>
        <source>文件带有数字签名，加密会使签名失效</source>
        <translation>The file is digitally signed; protecting it would break the signature</translation>
    </message>
    <message>
        <source>另有 %1 个原文件已保留为备份。</source>
        <translation> %1 more originals were kept as backups.</translation>
    </message>
    <message>
        <source>原文件带有数字签名，加密后的文件不再带有有效签名；原文件已保留</source>
        <translation>the original is digitally signed and the protected copy no longer carries a valid signature; the original is kept</translation>
    </message>
    <message>
        <source>原文件为 PDF/A 归档文件，加密后的文件不再符合 PDF/A；原文件已保留</source>
        <translation>the original is a PDF/A archive file and the protected copy is no longer PDF/A; the original is kept</translation>
    </message>
    <message>
        <source>加密已停止。已加密 %1 个文件，其余 %2 个未处理。</source>
        <translation>Stopped. %1 files protected, the other %2 not processed.</translation>
    </message>
    <message>
        <source>加密已停止。已加密 %1 个文件，失败 %2 个，跳过 %3 个，其余 %4 个未处理。</source>
        <translation>Stopped. %1 files protected, %2 failed, %3 skipped, the other %4 not processed.</translation>
    </message>
    <message>
        <source>与列表中前面的条目是同一文件，已处理</source>
        <translation>The same file as an earlier entry of the list, handled there</translation>
    </message>
    <message>
        <source>已在之前加密</source>
        <translation>Protected by an earlier run</translation>
    </message>
    <message>
        <source>文件名含有无法识别的字符（不是 UTF-8），无法按名称打开；请先改名</source>
        <translation>The name has characters that are not UTF-8, so the file cannot be opened by its name; rename it first</translation>
    </message>
    <message>
        <source>另有 %1 个原文件无法改名为备份，仍以原名留在原处。</source>
        <translation> %1 more originals could not be renamed to the backup name and stay under their own names.</translation>
    </message>
    <message>
        <source>加密程序自身出错（例如内存不足），文件未改动</source>
        <translation>The engine itself failed (out of memory, for example); the file is unchanged</translation>
    </message>
    <message>
        <source>文件没有密码，未改动</source>
        <translation>The file has no password; it is unchanged</translation>
    </message>
    <message>
        <source>给出的密码都打不开此文件，文件未改动</source>
        <translation>None of the passwords given opens the file; it is unchanged</translation>
    </message>
    <message>
        <source>给出的密码只是此文件的打开密码，更改或解除密码需要它的管理员密码；文件未改动</source>
        <translation>The password given only opens the file for reading; changing or removing its passwords needs its owner password. The file is unchanged</translation>
    </message>
    <message>
        <source>文件用证书或本程序不支持的方式加密，无法打开；文件未改动</source>
        <translation>The file is encrypted for certificates or by a method this program cannot open; it is unchanged</translation>
    </message>
    <message>
        <source>管理员密码</source>
        <translation>owner password</translation>
    </message>
    <message>
        <source>打开密码</source>
        <translation>user password</translation>
    </message>
    <message>
        <source>表格第 %1 行的密码是它的%2</source>
        <translation>the password in row %1 of the table is its %2</translation>
    </message>
    <message>
        <source>第 %1 个密码是它的%2</source>
        <translation>password %1 of those given is its %2</translation>
    </message>
    <message>
        <source>已停止。已完成 %1 个文件，其余 %2 个未处理。</source>
        <translation>Stopped. %1 files done; the other %2 were not processed.</translation>
    </message>
    <message>
        <source>已停止。已完成 %1 个文件，失败 %2 个，跳过 %3 个，其余 %4 个未处理。</source>
        <translation>Stopped. %1 files done, %2 failed, %3 skipped; the other %4 were not processed.</translation>
    </message>
    <message>
        <source>已完成 %1 个文件，失败 %2 个，跳过 %3 个。</source>
        <translation>%1 files done, %2 failed, %3 skipped.</translation>
    </message>
    <message>
        <source>更改密码完成！</source>
        <translation>Passwords changed!</translation>
    </message>
    <message>
        <source>解除密码完成！</source>
        <translation>Passwords removed!</translation>
    </message>
    <message>
        <source>不是普通文件（设备、管道或套接字），未处理</source>
        <translation>Not a regular file (a device, a pipe or a socket); left alone</translation>
    </message>
    <message>
        <source>链接循环指向自身，找不到文件</source>
        <translation>A link that loops back to itself; there is no file</translation>
    </message>
    <message>
        <source>没有读取此文件的权限，未改动</source>
        <translation>No permission to read the file; it is unchanged</translation>
    </message>
    <message>
        <source>不是 PDF 文档，未改动</source>
        <translation>Not a PDF document; left alone</translation>
    </message>
    <message>
        <source>读取此文件时超出了时间或内存限制，文件可能已损坏；文件未改动</source>
        <translation>Reading this file went past the time or memory limit; the file may be damaged. The file is unchanged</translation>
    </message>
    <message>
        <source>检查程序无法运行</source>
        <translation>The checker cannot run</translation>
    </message>
    <message>
        <source>读取超过 %1 秒</source>
        <translation>reading took over %1 s</translation>
    </message>
    <message>
        <source>读取所需内存超过 %1 MiB</source>
        <translation>reading needed over %1 MiB of memory</translation>
    </message>
    <message>
        <source>检查程序读取时意外终止</source>
        <translation>the checker ended unexpectedly while reading</translation>
    </message>
    <message>
        <source>已加密，但原文件有损坏，读取时经过修复；原文件未改动，请核对加密后的文件</source>
        <translation>Protected, but the original was damaged and had to be repaired to be read; the original is left as it was, please check the protected copy</translation>
    </message>
</context>
<context>
    <name>OutputCheck</name>
    <message>
        <source>加密后的文件无法完整读取</source>
        <translation>the copy cannot be read whole</translation>
    </message>
    <message>
        <source>加密后的文件没有密码</source>
        <translation>the copy has no password</translation>
    </message>
    <message>
        <source>加密后的文件不是用所选的方式加密的</source>
        <translation>the copy is not encrypted by the method chosen</translation>
    </message>
    <message>
        <source>管理员密码打不开加密后的文件</source>
        <translation>the owner password does not open the copy</translation>
    </message>
    <message>
        <source>加密后的文件给出的权限与所选的不同</source>
        <translation>the copy grants other rights than those chosen</translation>
    </message>
    <message>
        <source>用户密码打不开加密后的文件</source>
        <translation>the user password does not open the copy</translation>
    </message>
    <message>
        <source>加密后的文件不用密码就能打开</source>
        <translation>the copy opens without a password</translation>
    </message>
    <message>
        <source>原来的密码仍能打开新的文件</source>
        <translation>the former password still opens the new file</translation>
    </message>
    <message>
        <source>新的文件仍有密码</source>
        <translation>the new file still has a password</translation>
    </message>
    <message>
        <source>原文件已无法用它的密码打开</source>
        <translation>the original no longer opens with its password</translation>
    </message>
    <message>
        <source>页数与原文件不同</source>
        <translation>the number of pages differs from the original</translation>
    </message>
    <message>
        <source>第 %1 页与原文件不同</source>
        <translation>page %1 differs from the original</translation>
    </message>
    <message>
        <source>书签、页码标签或文档结构与原文件不同</source>
        <translation>the bookmarks, page labels or document structure differ from the original</translation>
    </message>
    <message>
        <source>文档信息（标题、作者等）与原文件不同</source>
        <translation>the document information (title, author and the like) differs from the original</translation>
    </message>
    <message>
        <source>表单中填写的内容与原文件不同</source>
        <translation>the values filled in the form differ from the original</translation>
    </message>
    <message>
        <source>附件与原文件不同或缺失</source>
        <translation>an attached file differs from the original or is missing</translation>
    </message>
    <message>
        <source>加密后的文件有原文件没有的损坏</source>
        <translation>the copy is damaged where the original is not</translation>
    </message>
</context>
<context>
    <name>PasswordGenerator</name>
    <message>
        <source>模板中的 { 没有对应的 }</source>
        <translation>a { in the template has no }</translation>
    </message>
    <message>
        <source>表格中没有这一列：%1</source>
        <translation>the table has no such column: %1</translation>
    </message>
    <message>
        <source>模板中没有随机的部分（# 是一位随机数字，? 是一个随机字母或数字）：知道表格内容的人就能得出每个密码</source>
        <translation>the template has nothing random in it (# is a random digit, ? a random letter or digit): whoever knows the table would know every password</translation>
    </message>
</context>
<context>
    <name>PasswordHandout</name>
    <message numerus="yes">
        <source>有 %n 个文件的密码以 =、+、- 或 @ 开头：表格程序打开 CSV 文件时会把它当作公式，显示的就不是密码了；要原样保存，请把文件名改为以 .xlsx 结尾</source>
        <translation>
            <numerusform>%n file&apos;s password starts with =, +, - or @: a spreadsheet opening the CSV file runs it as a formula and shows something else; to keep it exact, give the file a name ending in .xlsx</numerusform>
            <numerusform>%n files&apos; passwords start with =, +, - or @: a spreadsheet opening the CSV file runs them as formulas and shows something else; to keep them exact, give the file a name ending in .xlsx</numerusform>
        </translation>
    </message>
    <message>
        <source>密码表</source>
        <translation>Passwords</translation>
    </message>
    <message>
        <source>邮件合并</source>
        <translation>Mail merge</translation>
    </message>
    <message>
        <source>%1 已经存在，不会覆盖它</source>
        <translation>%1 already exists and is not replaced</translation>
    </message>
    <message>
        <source>无法新建 %1</source>
        <translation>cannot create %1</translation>
    </message>
    <message>
        <source>无法设置 %1 的权限</source>
        <translation>cannot set the permissions of %1</translation>
    </message>
    <message>
        <source>无法写入 %1</source>
        <translation>cannot write %1</translation>
    </message>
    <message>
        <source>文件名</source>
        <translation>File name</translation>
    </message>
    <message>
        <source>键</source>
        <translation>Key</translation>
    </message>
    <message>
        <source>用户密码</source>
        <translation>User password</translation>
    </message>
    <message>
        <source>管理员密码</source>
        <translation>Owner password</translation>
    </message>
    <message>
        <source>副本</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>收件人</source>
        <translation>Recipient</translation>
    </message>
    <message>
        <source>附件</source>
        <translation>Attachment</translation>
    </message>
    <message>
        <source>密码</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>%1 已不是本程序所写的文件，不会覆盖它</source>
        <translation>%1 is no longer the file this program made; it is not replaced</translation>
    </message>
    <message>
        <source>%1；其中仍列出本次计划处理的每个文件和它的密码</source>
        <translation>%1; it still lists every file this job was to do, with its password</translation>
    </message>
</context>
<context>
    <name>PasswordReveal</name>
    <message>
        <source>显示密码（Alt+V）</source>
        <translation>Show password (Alt+V)</translation>
    </message>
    <message>
        <source>隐藏密码（Alt+V）</source>
        <translation>Hide password (Alt+V)</translation>
    </message>
</context>
<context>
    <name>PasswordStrength</name>
    <message>
        <source>弱</source>
        <translation>weak</translation>
    </message>
    <message>
        <source>中</source>
        <translation>fair</translation>
    </message>
    <message>
        <source>强</source>
        <translation>strong</translation>
    </message>
    <message>
        <source>可在数秒内猜出</source>
        <translation>guessable in seconds</translation>
    </message>
    <message>
        <source>可在数分钟内猜出</source>
        <translation>guessable in minutes</translation>
    </message>
    <message>
        <source>可在数小时内猜出</source>
        <translation>guessable in hours</translation>
    </message>
    <message>
        <source>可在一年内猜出</source>
        <translation>guessable within a year</translation>
    </message>
    <message>
        <source>需要数年才能猜出</source>
        <translation>takes years to guess</translation>
    </message>
    <message>
        <source>难以猜出</source>
        <translation>hard to guess</translation>
    </message>
    <message>
        <source>按拿到文件的人离线猜测估算：%1 每秒可试 %2 个密码（一台电脑的一个核心每秒 %3 个，按一万个核心计）；常见密码、日期、键盘上相邻的键和文件名中的词都算作很快能猜到。</source>
        <translation>Judged as someone holding the file would guess offline: %2 passwords a second against %1 (%3 a second on one core of a computer, taken ten thousand times); common passwords, dates, runs of keys and words of the file name count as guessed at once.</translation>
    </message>
</context>
<context>
    <name>PasswordTable</name>
    <message>
        <source>表格只有一行</source>
        <translation>the table has one row only</translation>
    </message>
    <message>
        <source>第 %1 列是空的</source>
        <translation>column %1 is empty</translation>
    </message>
    <message>
        <source>第 %1 列是数字“%2”</source>
        <translation>column %1 is the number “%2”</translation>
    </message>
    <message>
        <source>第 %1 列是文件名“%2”</source>
        <translation>column %1 is the file name “%2”</translation>
    </message>
    <message>
        <source>第 %1 列的“%2”在第 %3 行又出现</source>
        <translation>column %1&apos;s “%2” is repeated in row %3</translation>
    </message>
    <message>
        <source>单元格是没有保存结果的公式：请在表格程序中打开并保存这个表格</source>
        <translation>the cell is a formula saved without its result: open the table in a spreadsheet program and save it</translation>
    </message>
    <message>
        <source>第 %1 行：%2</source>
        <translation>row %1: %2</translation>
    </message>
    <message>
        <source>数字超过 15 位，已被表格程序舍入；请把这一列设为文本后重新保存</source>
        <translation>a number of more than 15 digits, which the spreadsheet has rounded; store the column as text and save again</translation>
    </message>
    <message>
        <source>没有用户密码</source>
        <translation>no user password</translation>
    </message>
    <message>
        <source>第 %1 列</source>
        <translation>column %1</translation>
    </message>
    <message>
        <source>第 %1 行</source>
        <translation>row %1</translation>
    </message>
    <message>
        <source>文件不是可以读取的表格</source>
        <translation>the file is not a table that can be read</translation>
    </message>
    <message>
        <source>没有当前密码</source>
        <translation>no current password</translation>
    </message>
    <message>
        <source>单元格的格式（如日期或月份名称）无法照原样读出；请把这一列设为文本后重新保存</source>
        <translation>the cell’s format (a date, a month’s name) cannot be read exactly as shown; format the column as text and save the table again</translation>
    </message>
    <message>
        <source>文件太大，不是密码表格</source>
        <translation>the file is too large to be a password table</translation>
    </message>
    <message>
        <source>不支持旧的 .xls 格式；请在表格程序中另存为 .xlsx、.ods 或 .csv</source>
        <translation>the old .xls format is not supported; save the table as .xlsx, .ods or .csv in your spreadsheet program</translation>
    </message>
    <message>
        <source>文件不是文本表格（CSV）</source>
        <translation>the file is not a text table (CSV)</translation>
    </message>
</context>
<context>
    <name>PasswordTableDialog</name>
    <message>
        <source>按表格设置密码</source>
        <translation>Passwords from a table</translation>
    </message>
    <message>
        <source>CSV、XLSX 或 ODS 文件</source>
        <translation>a CSV, XLSX or ODS file</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>File</translation>
    </message>
    <message>
        <source>表格中的键</source>
        <translation>Key in the table</translation>
    </message>
    <message>
        <source>用户密码</source>
        <translation>User</translation>
    </message>
    <message>
        <source>状态</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>第 %1 行</source>
        <translation>row %1</translation>
    </message>
    <message>
        <source>无法读取表格：%1
%2</source>
        <translation>Cannot read the table: %1
%2</translation>
    </message>
    <message>
        <source>（使用上面的管理员密码）</source>
        <translation>(the owner password above)</translation>
    </message>
    <message>
        <source>可以加密 %1 / %2 个文件</source>
        <translation>%1 of %2 files can be protected</translation>
    </message>
    <message>
        <source>密码表格(&amp;P)：</source>
        <translation>&amp;Password table:</translation>
    </message>
    <message>
        <source>选择表格(&amp;B)…</source>
        <translation>&amp;Browse…</translation>
    </message>
    <message>
        <source>对应文件名的列(&amp;K)：</source>
        <translation>Column naming the files (&amp;key):</translation>
    </message>
    <message>
        <source>用户密码所在的列(&amp;U)：</source>
        <translation>Column of &amp;user passwords:</translation>
    </message>
    <message>
        <source>管理员密码所在的列(&amp;O)：</source>
        <translation>Column of &amp;owner passwords:</translation>
    </message>
    <message>
        <source>第一行也是数据（表格没有列名）(&amp;H)</source>
        <translation>The first row is data too (the table has no column &amp;headings)</translation>
    </message>
    <message>
        <source>表格中没有的文件使用主窗口中输入的密码(&amp;Y)</source>
        <translation>Files without a row use the passwords t&amp;yped in the main window</translation>
    </message>
    <message>
        <source>每个文件得到的密码</source>
        <translation>The passwords each file gets</translation>
    </message>
    <message>
        <source>管理员密码</source>
        <translation>Owner password</translation>
    </message>
    <message>
        <source>显示密码(&amp;S)</source>
        <translation>&amp;Show passwords</translation>
    </message>
    <message>
        <source>不使用表格，改用一个密码(&amp;N)</source>
        <translation>&amp;No table: one password for all</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>（%1）</source>
        <translation> (%1)</translation>
    </message>
    <message>
        <source>使用主窗口中输入的密码</source>
        <translation>the passwords typed in the main window</translation>
    </message>
    <message>
        <source>（无：不用密码就能打开）</source>
        <translation>(none: opens without a password)</translation>
    </message>
    <message>
        <source>—</source>
        <translation>—</translation>
    </message>
    <message>
        <source>%1：没有列出的文件对应这一行</source>
        <translation>%1: no listed file matches this row</translation>
    </message>
    <message>
        <source>；其中 %1 个不用密码就能打开</source>
        <translation>; %1 of them open without a password</translation>
    </message>
    <message>
        <source>为没有密码的文件生成密码(&amp;G)</source>
        <translation>&amp;Generate passwords for files without one</translation>
    </message>
    <message>
        <source>表格中密码为空的行（或没有密码列时每一行）各得到一个随机密码，由系统的安全随机数生成；生成的密码只显示在这里，并写到下面选择的文件中</source>
        <translation>Each row whose password is empty (every row, without a password column) gets a random password from the system&apos;s secure random source; it is shown here only, and written to the files chosen below</translation>
    </message>
    <message>
        <source>长度(&amp;L)</source>
        <translation>&amp;Length</translation>
    </message>
    <message>
        <source>生成的密码的长度</source>
        <translation>Length of the passwords made</translation>
    </message>
    <message>
        <source>字符(&amp;H)</source>
        <translation>C&amp;haracters</translation>
    </message>
    <message>
        <source>生成的密码所用的字符</source>
        <translation>Characters of the passwords made</translation>
    </message>
    <message>
        <source>字母和数字（不含 0、O、o、1、l、I）</source>
        <translation>Letters and digits (no 0, O, o, 1, l, I)</translation>
    </message>
    <message>
        <source>字母、数字和符号 !#$%&amp;*?</source>
        <translation>Letters, digits and symbols !#$%&amp;*?</translation>
    </message>
    <message>
        <source>只用数字</source>
        <translation>Digits only</translation>
    </message>
    <message>
        <source>或按模板(&amp;P)</source>
        <translation>Or from a tem&amp;plate</translation>
    </message>
    <message>
        <source>密码模板</source>
        <translation>Password template</translation>
    </message>
    <message>
        <source>例如 {工号}####：{列名} 是这一行该列的内容，# 是随机数字，? 是随机字母或数字</source>
        <translation>e.g. {ID}####: {column} is the row&apos;s text in that column, # a random digit, ? a random letter or digit</translation>
    </message>
    <message>
        <source>生成的密码的强度</source>
        <translation>Strength of the passwords made</translation>
    </message>
    <message>
        <source>密码表保存到(&amp;W)…</source>
        <translation>&amp;Write passwords to…</translation>
    </message>
    <message>
        <source>任务开始前新建这个文件（只有你自己能读），列出每个文件和它的密码；任务结束后只留下已加密的文件</source>
        <translation>Made before the job starts (readable by you alone), listing each file and its password; once the job ends it lists the protected files only</translation>
    </message>
    <message>
        <source>（不保存）</source>
        <translation>(not saved)</translation>
    </message>
    <message>
        <source>包括管理员密码(&amp;I)</source>
        <translation>&amp;Include the owner password</translation>
    </message>
    <message>
        <source>邮件合并文件保存到(&amp;M)…</source>
        <translation>&amp;Mail-merge file to…</translation>
    </message>
    <message>
        <source>给邮件合并用的 CSV 文件：收件人、附件（加密副本的路径）、密码、文件名（只有你自己能读）</source>
        <translation>A CSV file for mail merge: recipient, attachment (the protected copy&apos;s path), password, file name (readable by you alone)</translation>
    </message>
    <message>
        <source>收件人列(&amp;E)</source>
        <translation>R&amp;ecipient column</translation>
    </message>
    <message>
        <source>收件人列</source>
        <translation>Recipient column</translation>
    </message>
    <message>
        <source>密码表.csv</source>
        <translation>passwords.csv</translation>
    </message>
    <message>
        <source>邮件合并.csv</source>
        <translation>mail-merge.csv</translation>
    </message>
    <message>
        <source>（没有：生成密码）</source>
        <translation>(none: passwords are made)</translation>
    </message>
    <message>
        <source>知道表格内容的人只需猜出随机的部分：</source>
        <translation>Whoever knows the table only has to guess the random part: </translation>
    </message>
    <message>
        <source>生成的密码：</source>
        <translation>Passwords made: </translation>
    </message>
    <message>
        <source>%1 已经存在，不会覆盖它；请换一个名称</source>
        <translation>%1 already exists and is not replaced; please choose another name</translation>
    </message>
    <message>
        <source>生成的密码要保存到密码表或邮件合并文件，否则没有人知道它们</source>
        <translation>Passwords that are made must be written to a password table or a mail-merge file, or nobody will know them</translation>
    </message>
    <message>
        <source>请选择收件人所在的列</source>
        <translation>Please choose the column of the recipients</translation>
    </message>
    <message>
        <source>（密码已生成）</source>
        <translation> (password made)</translation>
    </message>
    <message>
        <source>；密码弱：%1</source>
        <translation>; weak password: %1</translation>
    </message>
    <message numerus="yes">
        <source>；%n 个密码弱</source>
        <translation>
            <numerusform>; %n weak password</numerusform>
            <numerusform>; %n weak passwords</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ResultsWindow</name>
    <message>
        <source>加密结果</source>
        <translation>Protection results</translation>
    </message>
    <message>
        <source>文件名</source>
        <translation>File name</translation>
    </message>
    <message>
        <source>所在文件夹</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>结果</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>原因</source>
        <translation>Reason</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>无法保存到：
</source>
        <translation>Could not save to:
</translation>
    </message>
    <message>
        <source>无法打开文件管理器，文件在：
</source>
        <translation>No file manager could be opened; the file is in:
</translation>
    </message>
    <message>
        <source>只看未加密的(&amp;N)</source>
        <translation>Only files &amp;not protected</translation>
    </message>
    <message>
        <source>复制所选(&amp;C)</source>
        <translation>&amp;Copy selected</translation>
    </message>
    <message>
        <source>全部复制(&amp;A)</source>
        <translation>Copy &amp;all</translation>
    </message>
    <message>
        <source>另存为 CSV(&amp;V)…</source>
        <translation>Sa&amp;ve as CSV…</translation>
    </message>
    <message>
        <source>打开所在文件夹(&amp;O)</source>
        <translation>&amp;Open folder</translation>
    </message>
</context>
<context>
    <name>StrengthLabel</name>
    <message>
        <source>强度：%1，%2</source>
        <translation>Strength: %1, %2</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message numerus="yes">
        <source>%n 个文件未加入</source>
        <translation>
            <numerusform>%n file not added</numerusform>
            <numerusform>%n files not added</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n 个文件名像加密后的副本，但没有密码，未加入；如需加密，请单独添加</source>
        <translation>
            <numerusform>%n file named like a protected copy has no password and was not added; add it by itself to protect it</numerusform>
            <numerusform>%n files named like protected copies have no password and were not added; add each by itself to protect it</numerusform>
        </translation>
    </message>
    <message>
        <source>Pagewarden V{version}</source>
        <translation>Pagewarden V{version}</translation>
    </message>
    <message>
        <source>     PDF文档保护     </source>
        <translation>     Protect PDF     </translation>
    </message>
    <message>
        <source>请将需要加密的文件添加到本列表中，可以添加多个文件和多个目录</source>
        <translation>Add the files to protect to this list: several files and whole folders</translation>
    </message>
    <message>
        <source> 文档版权保护参数设置</source>
        <translation> Protection settings</translation>
    </message>
    <message>
        <source>管理员密码</source>
        <translation>Owner password</translation>
    </message>
    <message>
        <source>管理员对文档拥有全部管理权限</source>
        <translation>The owner has every right on the document</translation>
    </message>
    <message>
        <source>用户密码</source>
        <translation>User password</translation>
    </message>
    <message>
        <source>不想设置用户密码可以留空</source>
        <translation>Leave it empty for no user password</translation>
    </message>
    <message>
        <source>用户密码可留空，可以设置用户对文档的权限：</source>
        <translation>May stay empty; a user may:</translation>
    </message>
    <message>
        <source>允许打印</source>
        <translation>Allow printing</translation>
    </message>
    <message>
        <source>允许低质量打印</source>
        <translation>Allow low-quality printing</translation>
    </message>
    <message>
        <source>允许修改</source>
        <translation>Allow changes</translation>
    </message>
    <message>
        <source>允许文档组合</source>
        <translation>Allow assembly</translation>
    </message>
    <message>
        <source>允许复制文字</source>
        <translation>Allow copying text</translation>
    </message>
    <message>
        <source>允许屏幕取词</source>
        <translation>Allow screen readers</translation>
    </message>
    <message>
        <source>允许注释和签名</source>
        <translation>Allow comments</translation>
    </message>
    <message>
        <source>允许填写表单域</source>
        <translation>Allow filling in forms</translation>
    </message>
    <message>
        <source>加密方式</source>
        <translation>Encryption</translation>
    </message>
    <message>
        <source>AES-128：几乎所有阅读器都能打开；密码只能用西文字符。
AES-256：PDF 2.0 推荐的加密方式，密码可以用任何语言，加密也更快；需要较新的阅读器。</source>
        <translation>AES-128: nearly every reader opens it; passwords in Western characters only.
AES-256: what PDF 2.0 recommends; passwords in any language, and faster; needs a recent reader.</translation>
    </message>
    <message>
        <source>AES-128（兼容）</source>
        <translation>AES-128 (compatible)</translation>
    </message>
    <message>
        <source>AES-256（更强更快）</source>
        <translation>AES-256 (stronger, faster)</translation>
    </message>
    <message>
        <source>添加一个文件夹及其子文件夹中的全部PDF文档</source>
        <translation>Add every PDF document in a folder and its subfolders</translation>
    </message>
    <message>
        <source>     关于     </source>
        <translation>     About     </translation>
    </message>
    <message>
        <source>&#x3000;说明&#x3000;</source>
        <translation>  About  </translation>
    </message>
    <message>
        <source>Pagewarden 是一款PDF文档批量加密工具，可以给现有的PDF文档设置权限、增加用户和所有者等等。

软件特点：
1、支持批量加密，如禁止打印、禁止复制、禁止提取页面等 ；
2、全面支持所有版本的PDF文件加密；
3、界面友好，操作简单方便；
4、加密后pdf文档不改变原始文档的质量和显示效果；

如需更强的保护，如文档绑定用户机器一机一码、控制拍屏截图、添加水印等，
请使用同一作者的 Tallowmere 文档安全保护系统。
 

    
     作者网站：{host}
     Tallowmere 文档安全保护系统
     Inkmoor 电子书制作工具
     Quillfast 网页加密工具
     Vellumgate 视频加密播放器
     Ledgerbright 文档水印工具</source>
        <translation>Pagewarden protects many PDF documents in one go: it sets the rights a reader keeps, and adds user and owner passwords.

Features:
1. Protects many files at once: no printing, no copying, no page extraction, and more;
2. Works with PDF files of every version;
3. Friendly and simple to use;
4. A protected document keeps the quality and look of the original;

For stronger protection, such as binding documents to one machine, controlling screenshots or adding watermarks,
use Tallowmere, the document security system by the same maker.
 

    
     Maker&apos;s site: {host}
     Tallowmere document security system
     Inkmoor e-book maker
     Quillfast web page protection
     Vellumgate protected video player
     Ledgerbright document watermarks</translation>
    </message>
    <message>
        <source>PDF加密相关软件：</source>
        <translation>Related software:</translation>
    </message>
    <message>
        <source>Pagewarden - 可以控制文档的打印、控制文字复制、禁止提取页面等。</source>
        <translation>Pagewarden - control printing, copying, page extraction</translation>
    </message>
    <message>
        <source>Tallowmere - 加密绑定用户机器一机一码授权、 控制拍屏截图、添加水印等</source>
        <translation>Tallowmere - machine binding, screenshots, watermarks</translation>
    </message>
    <message>
        <source>添加待加密文档</source>
        <translation>Add documents to protect</translation>
    </message>
    <message>
        <source>去除选择行</source>
        <translation>Remove selected row</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>不操作</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>无法打开网页浏览器，请在浏览器中访问：
</source>
        <translation>No web browser could be opened; please visit:
</translation>
    </message>
    <message>
        <source>AES-256 加密的文档总是允许读屏软件读取（PDF 2.0 的规定），无法禁止</source>
        <translation>AES-256 documents always let screen readers in (PDF 2.0); this cannot be turned off</translation>
    </message>
    <message>
        <source>没有找到 PDF 文档</source>
        <translation>No PDF documents found</translation>
    </message>
    <message>
        <source>每个文件使用表格（CSV、XLSX、ODS）中自己的用户密码</source>
        <translation>Each file gets its own user password from a table (CSV, XLSX, ODS)</translation>
    </message>
    <message>
        <source>用户密码来自 %1：%2 / %3 个文件</source>
        <translation>User passwords from %1: %2 of %3 files</translation>
    </message>
    <message>
        <source>再次点击“按表格设置密码…”可以换一个表格，或改用一个密码</source>
        <translation>Click &quot;Passwords from table…&quot; again to choose another table, or one password for all</translation>
    </message>
    <message>
        <source>带数字签名的文件也加密（签名将失效）</source>
        <translation>Protect signed files too (signatures are lost)</translation>
    </message>
    <message>
        <source>不选时，带数字签名的文件保持原样；选中时也加密，原文件总是保留为备份</source>
        <translation>Unticked, signed files are left as they are; ticked, they are protected and their originals always kept as backups</translation>
    </message>
    <message>
        <source>保留文件日期</source>
        <translation>Keep file dates</translation>
    </message>
    <message>
        <source>加密后的文件使用原文件的修改时间和访问时间（按修改时间找新文件的备份工具会漏掉它们）</source>
        <translation>The protected copies get the originals&apos; modification and access times (backup tools that find new files by their modification time will miss them)</translation>
    </message>
    <message>
        <source>待加密的文件</source>
        <translation>Files to protect</translation>
    </message>
    <message>
        <source>对文档拥有全部权限的密码，不能为空</source>
        <translation>The password that holds every right over the documents; it cannot be empty</translation>
    </message>
    <message>
        <source>打开文档时需要的密码，可留空</source>
        <translation>The password needed to open the documents; it may be empty</translation>
    </message>
    <message>
        <source>显示管理员密码</source>
        <translation>Show owner password</translation>
    </message>
    <message>
        <source>显示用户密码</source>
        <translation>Show user password</translation>
    </message>
    <message>
        <source>%1files</source>
        <translation>%1 files</translation>
    </message>
    <message>
        <source>操作</source>
        <translation>Task</translation>
    </message>
    <message>
        <source>加密：给没有密码的文件加上密码。
更改密码：用文件现在的管理员密码打开它，换上下面的新密码、权限和加密方式。
解除密码：用文件现在的管理员密码打开它，写出不带密码的副本。</source>
        <translation>Protect: puts passwords on files that have none.
Change passwords: opens each file with its current owner password and gives it the new passwords, rights and method below.
Remove passwords: opens each file with its current owner password and writes a copy without any password.</translation>
    </message>
    <message>
        <source>加密</source>
        <translation>Add passwords</translation>
    </message>
    <message>
        <source>更改密码</source>
        <translation>Change passwords</translation>
    </message>
    <message>
        <source>解除密码</source>
        <translation>Remove passwords</translation>
    </message>
    <message>
        <source>文件现在的管理员密码</source>
        <translation>Current owner password</translation>
    </message>
    <message>
        <source>更改或解除密码时，用来打开文件的管理员密码</source>
        <translation>The owner password that opens the files when their passwords are changed or removed</translation>
    </message>
    <message>
        <source>显示文件现在的管理员密码</source>
        <translation>Show the current owner password</translation>
    </message>
    <message>
        <source>选择待保护PDF文档（可多选）(&amp;F)...</source>
        <translation>Choose PDF &amp;files to protect...</translation>
    </message>
    <message>
        <source>备份原始文件为*.bak(&amp;B)  </source>
        <translation>Keep originals as *.&amp;bak  </translation>
    </message>
    <message>
        <source>执行加密(&amp;R)</source>
        <translation>P&amp;rotect</translation>
    </message>
    <message>
        <source>操作(&amp;A)</source>
        <translation>T&amp;ask</translation>
    </message>
    <message>
        <source>文件现在的管理员密码(&amp;C)</source>
        <translation>&amp;Current owner password</translation>
    </message>
    <message>
        <source>管理员密码(&amp;O)</source>
        <translation>&amp;Owner</translation>
    </message>
    <message>
        <source>用户密码(&amp;U)</source>
        <translation>&amp;User</translation>
    </message>
    <message>
        <source>加密方式(&amp;M)</source>
        <translation>&amp;Encryption</translation>
    </message>
    <message>
        <source>添加文件夹(&amp;D)…</source>
        <translation>Add fol&amp;der…</translation>
    </message>
    <message>
        <source>按表格设置密码(&amp;T)…</source>
        <translation>Password &amp;table…</translation>
    </message>
    <message>
        <source>执行更改密码(&amp;R)</source>
        <translation>Change &amp;now</translation>
    </message>
    <message>
        <source>执行解除密码(&amp;R)</source>
        <translation>Remove &amp;now</translation>
    </message>
    <message numerus="yes">
        <source>有 %n 个文件的密码以空格开头或结尾：读者输入密码时看不到这些空格，很可能漏掉。</source>
        <translation>
            <numerusform>The password of %n file starts or ends with a blank: a reader typing it cannot see the blank and will likely leave it out.</numerusform>
            <numerusform>The passwords of %n files start or end with a blank: a reader typing them cannot see the blank and will likely leave it out.</numerusform>
        </translation>
    </message>
    <message>
        <source>把副本写到另一个文件夹：用原文件的名称，保持所添加文件夹的子文件夹结构；原文件不改名、不移动、不删除</source>
        <translation>Write the copies into another folder, under the originals&apos; own names, keeping the sub-folders of the folders added; no original is renamed, moved or removed</translation>
    </message>
    <message>
        <source>保存到(&amp;S)...</source>
        <translation>&amp;Save to...</translation>
    </message>
    <message>
        <source>副本保存的位置</source>
        <translation>Where the copies go</translation>
    </message>
    <message>
        <source>副本保存在原文件旁</source>
        <translation>Copies go beside their originals</translation>
    </message>
    <message>
        <source>副本改回保存在各自的原文件旁</source>
        <translation>Put the copies beside their originals again</translation>
    </message>
    <message>
        <source>存在原处(&amp;I)</source>
        <translation>Bes&amp;ide originals</translation>
    </message>
    <message>
        <source>副本保存到：%1</source>
        <translation>Copies go to: %1</translation>
    </message>
    <message>
        <source>副本保存到另一个文件夹时，原文件不改名、不移动、不删除</source>
        <translation>With the copies going to another folder, no original is renamed, moved or removed</translation>
    </message>
    <message>
        <source>找不到保存副本的文件夹 %1；请重新选择，或改为存在原处</source>
        <translation>The folder for the copies, %1, cannot be found; choose it again, or put the copies beside their originals</translation>
    </message>
    <message>
        <source>管理员密码的强度</source>
        <translation>Strength of the owner password</translation>
    </message>
    <message>
        <source>用户密码的强度</source>
        <translation>Strength of the user password</translation>
    </message>
    <message>
        <source>与用户密码相同：能打开文件的人都会取得全部权限</source>
        <translation>Same as the user password: whoever opens the file gets every right</translation>
    </message>
    <message>
        <source>无法保存密码，没有开始加密：%1</source>
        <translation>The passwords cannot be saved; nothing was protected: %1</translation>
    </message>
    <message>
        <source>密码已写到：%1（只有你自己能读）</source>
        <translation>The passwords were written to: %1 (readable by you alone)</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>；全角字符按半角保存，读者输入半角的也能打开</source>
        <translation>; full-width characters are kept as ordinary ones: a reader may type those</translation>
    </message>
</context>
<context>
    <name>TForm2</name>
    <message>
        <source>正在准备…</source>
        <translation>Preparing…</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>当前文件完成后停止；其余文件不做改动</source>
        <translation>Stop after the file in hand; the other files are left as they are</translation>
    </message>
    <message>
        <source>第 %1 / %2 个</source>
        <translation>%1 of %2</translation>
    </message>
    <message>
        <source>正在停止…</source>
        <translation>Stopping…</translation>
    </message>
    <message>
        <source>加密进度</source>
        <translation>Progress</translation>
    </message>
    <message>
        <source>已停止</source>
        <translation>Stopped</translation>
    </message>
    <message>
        <source>已完成</source>
        <translation>Finished</translation>
    </message>
    <message numerus="yes">
        <source>其中 %n 个文件没有用户密码，不用密码就能打开。</source>
        <translation>
            <numerusform>%n of them has no user password and opens without one.</numerusform>
            <numerusform>%n of them have no user password and open without one.</numerusform>
        </translation>
    </message>
    <message>
        <source>任务正在进行。要在当前文件完成后停止吗？
其余文件将保持原样。</source>
        <translation>A job is running. Stop once the file in hand is done?
The other files stay as they are.</translation>
    </message>
    <message>
        <source>当前文件完成后停止</source>
        <translation>Stop after this file</translation>
    </message>
    <message>
        <source>继续</source>
        <translation>Go on</translation>
    </message>
</context>
<context>
    <name>Watch</name>
    <message>
        <source>%1 读起来有损坏，可能另一台电脑仍在写入；等它不再变化后再试一次</source>
        <translation>%1 reads as damaged; another machine may still be writing it: it is tried again once it stops changing</translation>
    </message>
    <message>
        <source>%1 在网络或 FUSE 磁盘上，其他电脑写入时本机看不到：文件须 %2 秒不变才处理</source>
        <translation>%1 is on a network or FUSE disk, where another machine's writing cannot be seen: a file is taken once it has not changed for %2 seconds</translation>
    </message>
    <message>
        <source>无法记下已处理的文件（%1）：重新启动后它会再处理一次</source>
        <translation>cannot record a file as done (%1): after a restart it will be done again</translation>
    </message>
    <message>
        <source>%1 的原文件在加密后有改动或无法删除，已保留</source>
        <translation>the original of %1 changed after it was protected, or cannot be removed; it stays</translation>
    </message>
    <message>
        <source>%1 未能移到失败文件夹，仍在原处（%2）</source>
        <translation>%1 could not be moved to the failed folder and stays where it is (%2)</translation>
    </message>
    <message>
        <source>要监视的文件夹 %1 不存在</source>
        <translation>the folder to watch, %1, does not exist</translation>
    </message>
    <message>
        <source>无法开始监视 %1</source>
        <translation>cannot start watching %1</translation>
    </message>
    <message>
        <source>无法读取已处理文件的记录（%1）</source>
        <translation>cannot read the record of files done (%1)</translation>
    </message>
</context>
<context>
    <name>WindowArguments</name>
    <message>
        <source>未知的任务：%1（可以是 protect、change 或 unprotect）</source>
        <translation>Unknown task: %1 (it may be protect, change or unprotect)</translation>
    </message>
</context>
</TS>

#!/usr/bin/python3
"""Data for bench_gui_search in the encodings a layout can name: a FIXED file of N
records and its layout, in one encoding.

    make_encoded_fixed.py ENCODING N DIR [--plant N=TEXT]... [--blank N=FIELD]...
                          [--invisible N]...

ENCODING is one of GB18030, GBK, Big5, Big5-HKSCS, Shift_JIS, EUC-JP, EUC-KR (the
name the layout gives; the program reads it with the platform's codec of that
name). Writes DIR/config/FIXED_encoded.ini (one layout of 7 fields: an account, a
customer name in the encoding, a date, an amount, a flag, a memo in the encoding
and a code; every record fills fields 1 to 4, and field 6 wherever field 5 is
"1", as the layout's two required-field rules ask) and DIR/ENCODED_20240102.TXT
(CRLF, one title line, 83 bytes a record).

The names are three, in turn; the bytes of each pair of names' characters hold,
across two characters, a character that no cell shows: the script prints two
such characters ("down" in the first name, "up" in the second), which are in the
bytes of a third of the records each.

--plant N=TEXT puts TEXT into the name of record N (1-based), --blank N=FIELD
leaves the field of that name blank in record N (a missing required field), and
--invisible N puts a character that a cell does not show into the name of record
N (a zero-width space where the encoding has one, else a form feed). Standard
library only.
"""

import os
import sys

LAYOUT = """[ENCODED_*.TXT|V1.0]
filedescribe=编码基准数据
encoding=%s
fieldlengthtype=0
fieldcount=7
datarowbeginindex=2
endignorerow=0
1=C,12,0,基金账号,FundAcct
2=C,20,0,客户名称,CustName
3=A,8,0,确认日期,CfmDate
4=N,16,2,确认份额,CfmVol
5=C,1,0,冻结标志,Flag
6=C,20,0,备注,Memo
7=C,6,0,代码,Code
fieldcheck_0001="ALL|1,2,3,4"
fieldcheck_0002="5=1|6"
"""

FIELDS = ["FundAcct", "CustName", "CfmDate", "CfmVol", "Flag", "Memo", "Code"]
LENGTHS = [12, 20, 8, 16, 1, 20, 6]

# Per encoding: the Python codec that writes as the platform's codec reads, three
# names, a memo, and the characters across two characters of the first and the
# second name.
ENCODINGS = {
    "GB18030": ("gb18030", ["张三", "李四", "王五"], "交易确认", "湃", "钏"),
    "GBK": ("gbk", ["张三", "李四", "王五"], "交易确认", "湃", "钏"),
    "Big5": ("big5", ["陳大文", "李四", "王五"], "交易確認", "砟", "鶗"),
    "Big5-HKSCS": ("big5hkscs", ["陳大文", "李四", "佢哋嘅"], "交易確認", "砟", "鶗"),
    "Shift_JIS": ("cp932", ["鈴木花子", "佐藤一郎", "山田太郎"], "取引確認", "髢", "齪"),
    "EUC-JP": ("euc_jp", ["鈴木花子", "佐藤一郎", "山田太郎"], "取引確認", "詭", "監"),
    "EUC-KR": ("cp949", ["김철수", "이영희", "박민수"], "거래확인", "蛙", "結"),
}


def field(text, length, codec):
    data = text.encode(codec)
    if len(data) > length:
        raise ValueError("%r is longer than %d bytes" % (text, length))
    return data + b" " * (length - len(data))


def main(argv):
    args = argv[1:]
    plants, blanks, invisible = {}, {}, set()
    rest = []
    while args:
        a = args.pop(0)
        if a in ("--plant", "--blank", "--invisible") and args:
            v = args.pop(0)
            if a == "--invisible":
                invisible.add(int(v) - 1)
                continue
            n, _, text = v.partition("=")
            (plants if a == "--plant" else blanks)[int(n) - 1] = text
        else:
            rest.append(a)
    if len(rest) != 3 or rest[0] not in ENCODINGS:
        sys.exit(__doc__)
    encoding, count, folder = rest[0], int(rest[1]), rest[2]
    codec, names, memo, down, up = ENCODINGS[encoding]
    # The characters across two characters are in the bytes of the names, and are
    # none of the names' characters.
    for text, name in ((down, names[0]), (up, names[1])):
        if text.encode(codec) not in name.encode(codec) or text in name:
            raise ValueError("%s is not across two characters of %s" % (text, name))
    try:
        zero_width = "\u200b".encode(codec).decode(codec) == "\u200b"
    except UnicodeError:
        zero_width = False
    os.makedirs(os.path.join(folder, "config"), exist_ok=True)
    with open(os.path.join(folder, "config", "FIXED_encoded.ini"), "w", encoding="utf-8") as ini:
        ini.write(LAYOUT % encoding)

    def record(i):
        flag = "1" if i % 5 == 0 else "0"
        values = {
            "FundAcct": "%012d" % (i * 7 % 10 ** 12),
            "CustName": plants.get(i, names[i % 3]),
            "CfmDate": "2024%02d%02d" % (i % 12 + 1, i % 28 + 1),
            "CfmVol": "%016d" % (i * 12345 % 10 ** 16),
            "Flag": flag,
            "Memo": memo if flag == "1" or i % 2 == 0 else "",
            "Code": "%06d" % (i % 1000),
        }
        if i in invisible:
            name = values["CustName"]
            values["CustName"] = name[:1] + ("\u200b" if zero_width else "\x0c") + name[1:]
        if i in blanks:
            values[blanks[i]] = ""
        return b"".join(field(values[f], n, codec) for f, n in zip(FIELDS, LENGTHS))

    path = os.path.join(folder, "ENCODED_20240102.TXT")
    with open(path, "wb") as out:
        out.write(("ENCODED %s\r\n" % encoding).encode(codec))
        block = 50000
        for start in range(0, count, block):
            out.write(b"".join(record(i) + b"\r\n" for i in range(start, min(count, start + block))))
    print(path)
    print("across two characters: down %s (%s), up %s (%s)" % (down, down.encode(codec).hex(), up,
                                                               up.encode(codec).hex()))


if __name__ == "__main__":
    main(sys.argv)

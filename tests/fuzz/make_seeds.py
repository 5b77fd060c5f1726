#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets (run once; the seeds are kept in the repository)."""
import os

here = os.path.dirname(os.path.abspath(__file__))


def check_digit(seven):
    digits = "0" + seven[:6]  # eight digits, the last one is the check digit
    total = 0
    for i, w in enumerate([2, 1, 2, 1, 2, 1, 2]):
        p = int(digits[i]) * w
        total += p - 9 if p > 9 else p
    return 0 if total % 10 == 0 else 10 - total % 10


def account(client):
    base = str(100000 + client * 37).rjust(6, "0")
    return base + str(check_digit(base + "0"))


def rec(text):
    assert len(text) <= 150
    return text.ljust(150).encode("cp1252") + b"\r\n"


def header(nsa=7, code="2"):
    return rec("A" + code + "4321".ljust(20) + "EMPRESA TESTE".ljust(20) + "857" + "CORVELTA".ljust(20)
               + "20270112" + str(nsa).rjust(6, "0") + "04" + "DEBITO AUTOMATICO")


def result(rm_id, code="00", acct=None):
    acct = acct or account(rm_id)
    return rec("F" + str(rm_id).ljust(25) + "    " + acct.rjust(10, "0") + "    " + "20270110"
               + str(rm_id * 1000).rjust(15, "0") + code + str(rm_id).ljust(60) + "2" + "0"
               + "12345678901".rjust(14, "0") + "    " + "0")


def option(client, kind=2):
    return rec("B" + str(client).ljust(25) + "    " + account(client).rjust(14, "0") + "20270105"
               + " " * 97 + str(kind))


def occurrence(client):
    return rec("C" + str(client).ljust(25) + "    " + account(client).rjust(14, "0")
               + "CONTA ENCERRADA".ljust(40) + " " * 40 + " " * 25 + "0")


def trailer(lines, total):
    return rec("Z" + str(lines).rjust(6, "0") + str(total).rjust(17, "0"))


def write(target, name, data):
    with open(os.path.join(here, "corpus", target, name), "wb") as f:
        f.write(data)


body = [result(i, "00" if i % 3 else "01") for i in range(1, 11)] + [option(3), occurrence(4)]
write("return", "results", header() + b"".join(body) + trailer(len(body) + 2, sum(i * 1000 for i in range(1, 11))))
write("return", "options_only", header() + option(5, 1) + option(6) + trailer(4, 0))
write("return", "cut_short", header() + b"".join(body[:4]))
write("return", "remittance_header", header(code="1") + trailer(2, 0))
write("return", "lf_only", (header() + result(1) + trailer(3, 1000)).replace(b"\r\n", b"\n"))
write("return", "cr_only", (header() + result(2) + trailer(3, 2000)).replace(b"\r\n", b"\r"))
write("records", "header", header()[:150])
write("records", "result", result(12)[:150])
write("records", "occurrence", occurrence(2)[:150])
write("records", "short", b"E12")
write("input", "amount", b"1.234,56")
write("input", "big_amount", b"9999999999999,995")
write("input", "date", b"31042024")
write("input", "account", b"1234566")
write("input", "accented", "ÇÃO'\"á".encode("cp1252"))


def client_line(name, ident, acct_field):
    return (name.ljust(30)[:30] + ident.ljust(25)[:25] + acct_field).encode("cp1252")


clients = [client_line("JOSÉ DA SILVA", str(i), account(i).rjust(14, "0")) for i in range(1, 6)]
for target in ("import", "formats"):
    os.makedirs(os.path.join(here, "corpus", target), exist_ok=True)
write("import", "valid", b"\r\n".join(clients) + b"\r\n")
write("import", "mixed", b"\n".join(clients[:2] + [client_line("MARIA", "9", "12.34a5-6"), client_line("ANA", "10", "")]) + b"\n")
write("import", "leading_zero", client_line("ÁLVARO", "11", "0001234567") + b"\r\n")
write("import", "short_line", b"CURTO" + b"\r\n" + clients[0][:60])
write("import", "duplicate", clients[0] + b"\r\n" + clients[0] + b"\r\n")
write("formats", "zero", bytes(8))
write("formats", "amount", (123456).to_bytes(8, "little") + b"2024-02-29")
write("formats", "negative", (-50).to_bytes(8, "little", signed=True) + b"2024-13-01")
write("formats", "largest", (2**63 - 1).to_bytes(8, "little") + b"texto")

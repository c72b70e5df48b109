#!/usr/bin/env python3
"""make-const-data.py: writes src/Game/Const/ConstGameData.cpp, the game data of the constant tables
that the project's data set decides: the embedded texts in every program language, the string
security bits, the string-file sets, the font table and the heroes' texts and prices.

    make-const-data.py [--check] [--out PATH]
        writes the source (default: src/Game/Const/ConstGameData.cpp beside this
        script's tree); with --check, exits 1 when the file differs from what it
        would write.
    make-const-data.py --list-files
        prints the archive file ids the tables name (string files, then font
        files), one a line: the data set's text and font files.

Every text is checked before it is written: it must encode in its language's
ANSI code page and carry the English text's printf placeholders in order.
Standard library only.
"""
import gensource
import random
import re
import sys

TEXTSTRS = 100298
TEXTEMBS = 72
LANGUAGES = ("English", "Korean", "French", "German", "Italian", "Spanish",
             "Chinese (traditional)", "Chinese (simplified)", "Japanese", "Polish", "Russian")
CODE_PAGES = ("cp1252", "cp949", "cp1252", "cp1252", "cp1252", "cp1252", "cp950", "cp936", "cp932", "cp1250",
              "cp1251")

# The English column, by number.
ENGLISH = [
    "Valdren is currently installed at this location:",
    "What would you like to do?",
    "Internet Cafe Setup",
    "> Run Valdren from its current location",
    "> Reinstall Valdren to its current location",
    "> Uninstall Valdren",
    "> Patch Valdren",
    "Repairing data archive...",
    "Unable To Connect\n\nValdren is unable to connect to the Orvane network. Please verify that your Internet "
    "connection is working, or try again in a few minutes.",
    "Unable To Install\n\nThe installer could not write Valdren to the specified directory. Please check that you "
    "have administrative access, that you have permission to install programs in the specified directory, and that "
    "there is sufficient space available on the drive.",
    "Unable To Open Archive File\n\nValdren is unable to access its archive file %S. Please verify that this file is "
    "accessible and writeable, and that no other program is currently using it.",
    "Already Running\n\nValdren is unable to start because another copy is already running on this computer, or "
    "because the application has insufficient rights to successfully detect whether another copy is already running "
    "on this computer.",
    "Change...",
    "OK",
    "Connecting to Orvane",
    "Connecting to Orvane...",
    "Downloading...",
    "Downloading %u.%uMB (%uKB/sec)",
    "Downloading %uKB (%uKB/sec)",
    "Decompressing",
    "Loading",
    "Download failed!",
    "%u file remaining",
    "%u files remaining",
    "Installing data archive...",
    "Please insert disc %u.",
    "Disable virus scanner if you experience installation issues.",
    "Valdren",
    "&Location",
    "&Folders",
    "Select installation folder",
    "Invalid folder name",
    "Error: unable to create folder.",
    "OK",
    "Cancel",
    "C:\\Program Files",
    "Valdren Web Site",
    "Valdren Support Web Site",
    "https://www.valdren.example/",
    "https://support.valdren.example/",
    "The location you've chosen to install Valdren is on a disk that doesn't have enough free space.\n"
    "    Required:  %u MB\n    Available: %u MB\n\nPlease choose an alternate location or free additional disk "
    "space to proceed with installation.",
    "Uninstall Successful",
    "&Send report to Orvane",
    "Don't send",
    "A serious error has occurred that prevents the program from continuing to run; however, your help can help "
    "prevent this error from occurring in the future by reporting the error to Orvane. Please press the send button "
    "to report this error.",
    "Your assistance in tracking this error is greatly appreciated, and your email address will not be used for any "
    "purpose other than in relation to this error report.",
    "&Please enter any notes you think might be helpful to solving this problem.",
    "&Include email reply address",
    "Your error log has been sent to Orvane. Your help is appreciated!",
    "An error prevented your email from being sent to Orvane!",
    "Cancel send:%u",
    "Sho&w details >>",
    "Valdren",
    "Yes",
    "No",
    "OK",
    "Do you want to continue?",
    "Valdren has detected that your System\u2019s Video Card is an unsupported hardware device. Please be certain that "
    "your Video Card meets the minimum system requirements to play Valdren as intended.",
    "Valdren has encountered an unrecoverable graphics driver error and must terminate.\n\nClicking on the URL below "
    "will open a web page with more information.",
    "Unable to initialize 3D output. Please verify that you have installed DirectX 9 and an updated video driver.\n\n"
    "Click the URL below to open a web page with more information.",
    "Unable to revert to previous video settings. Please verify that you have installed DirectX 9 and an updated "
    "video driver.\n\nClick the URL below to open a web page with more information.",
    "Gathering adapter settings",
    "Detecting network connections",
    "Discovering external address",
    "Checking server connectivity",
    "Tracing network routes",
    "Running DirectX diagnostic",
    "Testing",
    "Complete",
    "&Cancel",
    "Canceling",
    "&View results",
]

# The project's translations so far, columns 1..10 (Korean, French, German, Italian, Spanish, Chinese
# traditional, Chinese simplified, Japanese, Polish, Russian). A text without a row here, and every text from
# 61 on, shows its English text in every column.
TRANSLATIONS = {
    0: ("Valdren이 현재 다음 위치에 설치되어 있습니다:", "Valdren est actuellement installé à cet emplacement :",
        "Valdren ist derzeit an diesem Ort installiert:", "Valdren è attualmente installato in questa posizione:",
        "Valdren está instalado actualmente en esta ubicación:", "Valdren 目前安裝於此位置：",
        "Valdren 目前安装在此位置：", "Valdren は現在次の場所にインストールされています:",
        "Valdren jest obecnie zainstalowany w tej lokalizacji:", "Valdren сейчас установлен в этой папке:"),
    1: ("무엇을 하시겠습니까?", "Que voulez-vous faire ?", "Was möchten Sie tun?", "Cosa vuoi fare?",
        "¿Qué desea hacer?", "您想要做什麼？", "您想要做什么？", "何をしますか？", "Co chcesz zrobić?",
        "Что вы хотите сделать?"),
    2: ("PC방 설치", "Configuration cybercafé", "Internetcafé-Einrichtung", "Configurazione Internet café",
        "Configuración de cibercafé", "網咖安裝", "网吧安装", "インターネットカフェ設定",
        "Konfiguracja kafejki internetowej", "Установка для интернет-кафе"),
    3: ("> 현재 위치에서 Valdren 실행", "> Lancer Valdren depuis son emplacement actuel",
        "> Valdren vom aktuellen Ort starten", "> Avvia Valdren dalla posizione attuale",
        "> Ejecutar Valdren desde su ubicación actual", "> 從目前位置執行 Valdren", "> 从当前位置运行 Valdren",
        "> 現在の場所から Valdren を実行", "> Uruchom Valdren z obecnej lokalizacji",
        "> Запустить Valdren из текущей папки"),
    4: ("> 현재 위치에 Valdren 재설치", "> Réinstaller Valdren à son emplacement actuel",
        "> Valdren am aktuellen Ort neu installieren", "> Reinstalla Valdren nella posizione attuale",
        "> Reinstalar Valdren en su ubicación actual", "> 在目前位置重新安裝 Valdren", "> 在当前位置重新安装 Valdren",
        "> 現在の場所に Valdren を再インストール", "> Zainstaluj ponownie Valdren w obecnej lokalizacji",
        "> Переустановить Valdren в текущую папку"),
    5: ("> Valdren 제거", "> Désinstaller Valdren", "> Valdren deinstallieren", "> Disinstalla Valdren",
        "> Desinstalar Valdren", "> 解除安裝 Valdren", "> 卸载 Valdren", "> Valdren をアンインストール",
        "> Odinstaluj Valdren", "> Удалить Valdren"),
    6: ("> Valdren 패치", "> Mettre à jour Valdren", "> Valdren aktualisieren", "> Aggiorna Valdren",
        "> Actualizar Valdren", "> 更新 Valdren", "> 更新 Valdren", "> Valdren を更新", "> Zaktualizuj Valdren",
        "> Обновить Valdren"),
    7: ("데이터 아카이브 복구 중...", "Réparation de l'archive de données...", "Datenarchiv wird repariert...",
        "Riparazione dell'archivio dati...", "Reparando el archivo de datos...", "正在修復資料封存檔...",
        "正在修复数据存档...", "データアーカイブを修復しています...", "Naprawianie archiwum danych...",
        "Восстановление архива данных..."),
    12: ("변경...", "Modifier...", "Ändern...", "Cambia...", "Cambiar...", "變更...", "更改...", "変更...",
         "Zmień...", "Изменить..."),
    13: ("확인", "OK", "OK", "OK", "Aceptar", "確定", "确定", "OK", "OK", "ОК"),
    14: ("Orvane에 연결 중", "Connexion à Orvane", "Verbindung mit Orvane", "Connessione a Orvane",
         "Conectando con Orvane", "正在連線至 Orvane", "正在连接 Orvane", "Orvane に接続中",
         "Łączenie z Orvane", "Подключение к Orvane"),
    15: ("Orvane에 연결 중...", "Connexion à Orvane...", "Verbindung mit Orvane...", "Connessione a Orvane...",
         "Conectando con Orvane...", "正在連線至 Orvane...", "正在连接 Orvane...", "Orvane に接続中...",
         "Łączenie z Orvane...", "Подключение к Orvane..."),
    16: ("다운로드 중...", "Téléchargement...", "Herunterladen...", "Download in corso...", "Descargando...",
         "下載中...", "下载中...", "ダウンロード中...", "Pobieranie...", "Загрузка..."),
    17: ("다운로드 중 %u.%uMB (%uKB/초)", "Téléchargement %u.%u Mo (%u Ko/s)", "Herunterladen %u.%u MB (%u KB/s)",
         "Download %u.%u MB (%u KB/s)", "Descargando %u.%u MB (%u KB/s)", "下載中 %u.%uMB (%uKB/秒)",
         "下载中 %u.%uMB (%uKB/秒)", "ダウンロード中 %u.%uMB (%uKB/秒)", "Pobieranie %u.%u MB (%u KB/s)",
         "Загрузка %u.%u МБ (%u КБ/с)"),
    18: ("다운로드 중 %uKB (%uKB/초)", "Téléchargement %u Ko (%u Ko/s)", "Herunterladen %u KB (%u KB/s)",
         "Download %u KB (%u KB/s)", "Descargando %u KB (%u KB/s)", "下載中 %uKB (%uKB/秒)",
         "下载中 %uKB (%uKB/秒)", "ダウンロード中 %uKB (%uKB/秒)", "Pobieranie %u KB (%u KB/s)",
         "Загрузка %u КБ (%u КБ/с)"),
    19: ("압축 해제 중", "Décompression", "Entpacken", "Decompressione", "Descomprimiendo", "解壓縮中", "解压缩中",
         "展開中", "Dekompresja", "Распаковка"),
    20: ("로딩 중", "Chargement", "Laden", "Caricamento", "Cargando", "載入中", "载入中", "読み込み中",
         "Wczytywanie", "Загрузка"),
    21: ("다운로드 실패!", "Échec du téléchargement !", "Download fehlgeschlagen!", "Download non riuscito!",
         "¡Error en la descarga!", "下載失敗！", "下载失败！", "ダウンロードに失敗しました！",
         "Pobieranie nie powiodło się!", "Ошибка загрузки!"),
    22: ("남은 파일 %u개", "%u fichier restant", "%u Datei verbleibend", "%u file rimanente",
         "%u archivo restante", "剩餘 %u 個檔案", "剩余 %u 个文件", "残り %u ファイル", "Pozostał %u plik",
         "Остался %u файл"),
    23: ("남은 파일 %u개", "%u fichiers restants", "%u Dateien verbleibend", "%u file rimanenti",
         "%u archivos restantes", "剩餘 %u 個檔案", "剩余 %u 个文件", "残り %u ファイル", "Pozostało plików: %u",
         "Осталось файлов: %u"),
    24: ("데이터 아카이브 설치 중...", "Installation de l'archive de données...", "Datenarchiv wird installiert...",
         "Installazione dell'archivio dati...", "Instalando el archivo de datos...", "正在安裝資料封存檔...",
         "正在安装数据存档...", "データアーカイブをインストールしています...", "Instalowanie archiwum danych...",
         "Установка архива данных..."),
    25: ("%u번 디스크를 넣어 주십시오.", "Veuillez insérer le disque %u.", "Bitte legen Sie Disc %u ein.",
         "Inserisci il disco %u.", "Inserte el disco %u.", "請插入第 %u 張光碟。", "请插入第 %u 张光盘。",
         "ディスク %u を挿入してください。", "Włóż płytę %u.", "Вставьте диск %u."),
    26: ("설치에 문제가 있으면 바이러스 검사 프로그램을 끄십시오.",
         "Désactivez votre antivirus en cas de problème d'installation.",
         "Deaktivieren Sie den Virenscanner, falls bei der Installation Probleme auftreten.",
         "Disattiva l'antivirus se riscontri problemi di installazione.",
         "Desactive el antivirus si tiene problemas con la instalación.", "若安裝時發生問題，請停用防毒程式。",
         "如果安装时出现问题，请禁用杀毒软件。", "インストールで問題が起きる場合は、ウイルス対策ソフトを無効にしてください。",
         "Jeśli wystąpią problemy z instalacją, wyłącz program antywirusowy.",
         "Если при установке возникают проблемы, отключите антивирус."),
    28: ("위치(&L)", "&Emplacement", "&Speicherort", "&Posizione", "&Ubicación", "位置(&L)", "位置(&L)",
         "場所(&L)", "&Lokalizacja", "&Расположение"),
    29: ("폴더(&F)", "&Dossiers", "&Ordner", "&Cartelle", "&Carpetas", "資料夾(&F)", "文件夹(&F)", "フォルダー(&F)",
         "&Foldery", "&Папки"),
    30: ("설치 폴더 선택", "Choisir le dossier d'installation", "Installationsordner auswählen",
         "Seleziona la cartella di installazione", "Seleccione la carpeta de instalación", "選擇安裝資料夾",
         "选择安装文件夹", "インストール先フォルダーの選択", "Wybierz folder instalacji", "Выберите папку установки"),
    31: ("잘못된 폴더 이름", "Nom de dossier non valide", "Ungültiger Ordnername", "Nome di cartella non valido",
         "Nombre de carpeta no válido", "資料夾名稱無效", "文件夹名称无效", "無効なフォルダー名",
         "Nieprawidłowa nazwa folderu", "Недопустимое имя папки"),
    32: ("오류: 폴더를 만들 수 없습니다.", "Erreur : impossible de créer le dossier.",
         "Fehler: Ordner kann nicht erstellt werden.", "Errore: impossibile creare la cartella.",
         "Error: no se puede crear la carpeta.", "錯誤：無法建立資料夾。", "错误：无法创建文件夹。",
         "エラー: フォルダーを作成できません。", "Błąd: nie można utworzyć folderu.", "Ошибка: не удалось создать папку."),
    33: ("확인", "OK", "OK", "OK", "Aceptar", "確定", "确定", "OK", "OK", "ОК"),
    34: ("취소", "Annuler", "Abbrechen", "Annulla", "Cancelar", "取消", "取消", "キャンセル", "Anuluj", "Отмена"),
    36: ("Valdren 웹사이트", "Site Web de Valdren", "Valdren-Website", "Sito web di Valdren", "Sitio web de Valdren",
         "Valdren 網站", "Valdren 网站", "Valdren ウェブサイト", "Witryna Valdren", "Сайт Valdren"),
    37: ("Valdren 지원 웹사이트", "Site d'assistance de Valdren", "Valdren-Support-Website",
         "Sito di assistenza di Valdren", "Sitio web de soporte de Valdren", "Valdren 支援網站", "Valdren 支持网站",
         "Valdren サポートサイト", "Witryna pomocy technicznej Valdren", "Сайт поддержки Valdren"),
    41: ("제거 완료", "Désinstallation réussie", "Deinstallation erfolgreich", "Disinstallazione completata",
         "Desinstalación completada", "解除安裝成功", "卸载成功", "アンインストールが完了しました",
         "Odinstalowanie zakończone", "Удаление завершено"),
    42: ("Orvane에 보고서 보내기(&S)", "&Envoyer le rapport à Orvane", "Bericht an Orvane &senden",
         "&Invia rapporto a Orvane", "&Enviar informe a Orvane", "傳送報告給 Orvane(&S)", "向 Orvane 发送报告(&S)",
         "Orvane にレポートを送信(&S)", "&Wyślij raport do Orvane", "&Отправить отчёт в Orvane"),
    43: ("보내지 않음", "Ne pas envoyer", "Nicht senden", "Non inviare", "No enviar", "不要傳送", "不发送",
         "送信しない", "Nie wysyłaj", "Не отправлять"),
    47: ("회신 이메일 주소 포함(&I)", "&Inclure une adresse e-mail de réponse", "Antwort-E-Mail-Adresse &beifügen",
         "&Includi indirizzo e-mail per la risposta", "&Incluir dirección de correo para respuesta",
         "附上回覆電子郵件地址(&I)", "附上回复电子邮件地址(&I)", "返信用メールアドレスを含める(&I)",
         "&Dołącz adres e-mail do odpowiedzi", "&Указать адрес для ответа"),
    50: ("보내기 취소:%u", "Annuler l'envoi : %u", "Senden abbrechen: %u", "Annulla invio: %u", "Cancelar envío: %u",
         "取消傳送：%u", "取消发送：%u", "送信を中止: %u", "Anuluj wysyłanie: %u", "Отменить отправку: %u"),
    51: ("자세히 보기(&W) >>", "&Afficher les détails >>", "&Details anzeigen >>", "&Mostra dettagli >>",
         "&Mostrar detalles >>", "顯示詳細資料(&W) >>", "显示详细信息(&W) >>", "詳細を表示(&W) >>",
         "&Pokaż szczegóły >>", "&Подробности >>"),
    53: ("예", "Oui", "Ja", "Sì", "Sí", "是", "是", "はい", "Tak", "Да"),
    54: ("아니요", "Non", "Nein", "No", "No", "否", "否", "いいえ", "Nie", "Нет"),
    55: ("확인", "OK", "OK", "OK", "Aceptar", "確定", "确定", "OK", "OK", "ОК"),
    56: ("계속하시겠습니까?", "Voulez-vous continuer ?", "Möchten Sie fortfahren?", "Vuoi continuare?",
         "¿Desea continuar?", "您要繼續嗎？", "您要继续吗？", "続行しますか？", "Czy chcesz kontynuować?",
         "Продолжить?"),
}

# String-file sets: the language-specific first file of each filled set; the set's other files follow in
# ascending id order, STRING_FILES_PER_SET - 1 of them from the set's own block of ids.
FILE_SETS = 18
FILES_PER_SET = 99
FIRST_FILES = {0: 13230, 1: 13231, 2: 92072, 3: 92073, 4: 92074, 5: 92075, 6: 155909, 7: 155910, 8: 155911,
               9: 276723, 10: 286239, 17: 13232}
STRING_FILE_BLOCK = 400000
STRING_FILE_BLOCK_STEP = 1000

# Fonts: one record per (font set, size level, font index); sets by script: 0 Latin, 1 Korean, 6 Chinese
# (traditional), 7 Chinese (simplified), 8 Japanese. Every set has the Latin files (ranges 0..4) and the
# files of its own script.
FONT_SETS = (0, 1, 6, 7, 8)
FONT_SET_RANGES = {0: (0, 1, 2, 3, 4), 1: (0, 1, 2, 3, 4, 5, 8, 9, 10, 12), 6: (0, 1, 2, 3, 4, 5, 7, 10, 11, 12),
                   7: (0, 1, 2, 3, 4, 5, 10, 12), 8: (0, 1, 2, 3, 4, 5, 6, 10, 12)}
SIZE_LEVELS = 5
FONT_FACES = 8
FACE_HEIGHTS = (14, 14, 12, 20, 17, 16, 24, 18)       # pixels at size level 0
FACE_BOLD = (0, 1, 0, 1, 1, 0, 1, 1)
LEVEL_SCALES = (1.0, 1.125, 1.25, 1.5, 1.75)
FONT_FILE_BLOCK = 500000
CHAR_RANGES = 13
LATIN_RANGES = 5

# String security bits: how many the project's string files encipher, and ids that are always among them.
SECURE_COUNT = 72286
SECURE_ALWAYS = [115, 371, 372] + list(range(398, 408))
SECURE_SEED = 79

HEROES = 38


def fail(text):
    sys.exit("make-const-data: " + text)


PLACEHOLDER = re.compile(r"%[-+ #0]*\d*(?:\.\d+)?[a-zA-Z%]")


def columns(number):
    english = ENGLISH[number]
    row = TRANSLATIONS.get(number)
    if row is not None and len(row) != len(LANGUAGES) - 1:
        fail("text %d: %d translations, not %d" % (number, len(row), len(LANGUAGES) - 1))
    texts = [english] + (list(row) if row else [english] * (len(LANGUAGES) - 1))
    wanted = PLACEHOLDER.findall(english)
    out = []
    for language, text in enumerate(texts):
        if PLACEHOLDER.findall(text) != wanted:
            fail("text %d (%s): placeholders %s, English has %s" % (number, LANGUAGES[language],
                                                                   PLACEHOLDER.findall(text), wanted))
        try:
            out.append(text.encode(CODE_PAGES[language]))
        except UnicodeEncodeError as error:
            fail("text %d (%s): not in %s (%s)" % (number, LANGUAGES[language], CODE_PAGES[language], error))
    return out


def c_bytes(data):
    """A C string literal of the bytes: printable ASCII as is, the rest as octal escapes."""
    out = []
    for byte in data:
        ch = chr(byte)
        if ch == "\\":
            out.append("\\\\")
        elif ch == '"':
            out.append('\\"')
        elif ch == "\n":
            out.append("\\n")
        elif ch == "?":
            out.append("\\?")     # no trigraphs
        elif 0x20 <= byte < 0x7F:
            out.append(ch)
        else:
            out.append("\\%03o" % byte)
    return '"' + "".join(out) + '"'


def string_files():
    sets = []
    for index in range(FILE_SETS):
        if index not in FIRST_FILES:
            sets.append([0] * FILES_PER_SET)
            continue
        block = STRING_FILE_BLOCK + index * STRING_FILE_BLOCK_STEP
        sets.append([FIRST_FILES[index]] + [block + i for i in range(FILES_PER_SET - 1)])
    return sets


def fonts():
    """[(set, level, face, flags, x, y, offset, [13 file ids])] and the font file ids in order."""
    records = []
    ids = {}

    def file_id(font_set, face, level, char_range):
        # The Latin files serve every set; a script's own are its set's.
        key = (font_set if char_range >= LATIN_RANGES else -1, face, level, char_range)
        if key not in ids:
            ids[key] = FONT_FILE_BLOCK + len(ids)
        return ids[key]

    for font_set in FONT_SETS:
        for level in range(SIZE_LEVELS):
            for face in range(FONT_FACES):
                y = int(round(FACE_HEIGHTS[face] * LEVEL_SCALES[level]))
                cjk = font_set != 0
                if cjk:
                    y += 2
                x = (y + 1) // 2 if not cjk else y
                files = [file_id(font_set, face, level, r) if r in FONT_SET_RANGES[font_set] else 0
                         for r in range(CHAR_RANGES)]
                records.append((font_set, level, face, FACE_BOLD[face], x, y, -1 if cjk else 0, files))
    return records, sorted(ids.values())


def security_bits():
    rng = random.Random(SECURE_SEED)
    chosen = set(SECURE_ALWAYS)
    rest = [i for i in range(TEXTSTRS) if i not in chosen]
    chosen.update(rng.sample(rest, SECURE_COUNT - len(chosen)))
    words = [0] * ((TEXTSTRS + 31) // 32)
    for i in chosen:
        words[i // 32] |= 1 << (i % 32)
    return words


def hero_price(hero):
    if hero == 0:
        return 0
    if hero in (2, 3, 4, 10, 12, 15, 36):
        return 6000
    return {16: 999999, 17: 7777, 37: 10000}.get(hero, 3000)


def hero_texts(hero):
    if hero == 0:
        return (TEXTSTRS,) * 3
    if 28 <= hero <= 35:
        return (93656 + hero - 28,) * 3
    # The project's own ids for the other heroes' name, description and third text.
    return (93400 + hero, 93450 + hero, 93500 + hero)


def path(file_id):
    if not file_id:
        return "{ 0, 0, 0 }"
    return "{ 0x%04X, 0x%04X, 0 }" % ((file_id - 1) % 65280 + 256, (file_id - 1) // 65280 + 256)


def source():
    lines = [
        "// ConstGameData: the game data of the constant tables, GENERATED by scripts/make-const-data.py from its",
        "// tables (embedded texts, string-file and font ids, security bits, heroes); edit the script, not this file.",
        '#include "Game/Const/ConstInt.h"',
        "",
        "// clang-format off",
        "const ConstTxtEmb g_constTxtEmb[TEXTEMBS] = {",
    ]
    if len(ENGLISH) != TEXTEMBS:
        fail("%d English texts, not %d" % (len(ENGLISH), TEXTEMBS))
    cells = [columns(number) for number in range(TEXTEMBS)]
    # English once per text: a column without its translation points at it.
    head = lines.pop()
    for number in range(TEXTEMBS):
        lines.append("static const char s_english%d[] = %s;" % (number, c_bytes(cells[number][0])))
    lines.append("")
    lines.append(head)
    for number in range(TEXTEMBS):
        english = "s_english%d" % number
        if all(data == cells[number][0] for data in cells[number]):
            lines.append("    { %d, { %s } }," % (number, ", ".join([english] * len(LANGUAGES))))
            continue
        lines.append("    { %d, {" % number)
        for language, data in enumerate(cells[number]):
            lines.append("        /* %-2d */ %s," % (language, english if data == cells[number][0] else c_bytes(data)))
        lines.append("    } },")
    lines.append("};")
    lines.append("")

    words = security_bits()
    lines.append("// %d of the %d string ids." % (sum(bin(w).count("1") for w in words), TEXTSTRS))
    lines.append("const u32 g_constSecurityBits[(TEXTSTRS + 31) / 32] = {")
    for at in range(0, len(words), 16):
        lines.append("    " + " ".join("0x%08X," % w for w in words[at:at + 16]))
    lines.append("};")
    lines.append("")

    lines.append("const ConstArchivePath g_constTextFiles[CONST_TEXT_FILE_SETS][CONST_TEXT_FILES_PER_SET] = {")
    for index, ids in enumerate(string_files()):
        lines.append("    {   // set %d" % index)
        for at in range(0, len(ids), 6):
            lines.append("        " + " ".join(path(i) + "," for i in ids[at:at + 6]))
        lines.append("    },")
    lines.append("};")
    lines.append("")

    records, _ = fonts()
    lines.append("const ConstFont g_constFonts[CONST_FONTS] = {")
    for font_set, level, face, flags, x, y, offset, files in records:
        lines.append("    { %d, %d, %d, %d, %d, %d, %d, { %s } }," % (font_set, level, face, flags, x, y, offset,
                                                                 " ".join(path(i) + "," for i in files)))
    lines.append("};")
    lines.append("")

    lines.append("const ConstHeroClientData g_constHeroClientData[CONST_HEROES] = {")
    for hero in range(HEROES):
        texts = hero_texts(hero)
        lines.append("    { %d, %d, %d, %d, %d, %d }," % (hero, hero_price(hero), 157942 if hero else 0, *texts))
    lines.append("};")
    lines.append("// clang-format on")
    return "\n".join(lines) + "\n"


def main(args):
    if list(args) == ["--list-files"]:
        ids = sorted({i for s in string_files() for i in s if i})
        print("\n".join(str(i) for i in ids + fonts()[1]))
        return 0
    return gensource.run(args, "make-const-data", gensource.const_source_path("ConstGameData.cpp"), source, __doc__)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

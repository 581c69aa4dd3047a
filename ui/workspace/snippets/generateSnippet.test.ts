import { describe, expect, it } from 'vitest';
import { createBlankRequest } from '../../model';
import type { BodyFieldRow, KeyValueRow, RequestModel } from '../../model';
import { generateSnippet, snippetLanguages } from './generateSnippet';
import { buildSnippetRequest, type SnippetRequest } from './snippetRequest';

let n = 0;
const row = (key: string, value: string, enabled = true): KeyValueRow => ({ id: `r${n++}`, key, value, enabled });
const field = (key: string, value: string, fieldType: 'text' | 'file' = 'text', filePath?: string): BodyFieldRow => ({
  ...row(key, value),
  fieldType,
  filePath,
});
const model = (patch: Partial<RequestModel>): RequestModel => ({ ...createBlankRequest(), ...patch });

const jsonPost: SnippetRequest = {
  method: 'POST',
  url: 'https://api.example.test/items?q=1',
  headers: { Accept: 'application/json', 'Content-Type': 'application/json' },
  body: '{"a":1}',
};

// Written line by line from the templates, not from the code.
const goldens: Record<string, string[]> = {
  curl: [
    "curl -X POST 'https://api.example.test/items?q=1' \\",
    "  -H 'Accept: application/json' \\",
    "  -H 'Content-Type: application/json' \\",
    `  -d '{"a":1}'`,
  ],
  javascript: [
    'const response = await fetch("https://api.example.test/items?q=1", {',
    '  method: "POST",',
    '  headers: {',
    '    "Accept": "application/json",',
    '    "Content-Type": "application/json",',
    '  },',
    '  body: "{\\"a\\":1}"',
    '});',
    '',
    'const data = await response.text();',
    'console.log(response.status, data);',
  ],
  python: [
    'import requests',
    '',
    'response = requests.request(',
    '    method="POST",',
    '    url="https://api.example.test/items?q=1",',
    '    headers={',
    '        "Accept": "application/json",',
    '        "Content-Type": "application/json",',
    '    },',
    '    data="{\\"a\\":1}",',
    ')',
    '',
    'print(response.status_code)',
    'print(response.text)',
  ],
  java: [
    'import java.net.URI;',
    'import java.net.http.HttpClient;',
    'import java.net.http.HttpRequest;',
    'import java.net.http.HttpResponse;',
    '',
    'HttpClient client = HttpClient.newHttpClient();',
    '',
    'HttpRequest request = HttpRequest.newBuilder()',
    '        .uri(URI.create("https://api.example.test/items?q=1"))',
    '        .header("Accept", "application/json")',
    '        .header("Content-Type", "application/json")',
    '        .method("POST", HttpRequest.BodyPublishers.ofString("{\\"a\\":1}"))',
    '        .build();',
    '',
    'HttpResponse<String> response = client.send(request, HttpResponse.BodyHandlers.ofString());',
    'System.out.println(response.statusCode());',
    'System.out.println(response.body());',
  ],
  csharp: [
    'using System.Net.Http;',
    'using System.Net.Http.Headers;',
    'using System.Text;',
    '',
    'var client = new HttpClient();',
    'var request = new HttpRequestMessage(HttpMethod.Post, "https://api.example.test/items?q=1");',
    'request.Headers.Add("Accept", "application/json");',
    'var content = new StringContent("{\\"a\\":1}", Encoding.UTF8);',
    'content.Headers.ContentType = MediaTypeHeaderValue.Parse("application/json");',
    'request.Content = content;',
    'var response = await client.SendAsync(request);',
    'var body = await response.Content.ReadAsStringAsync();',
    'Console.WriteLine((int)response.StatusCode);',
    'Console.WriteLine(body);',
  ],
  go: [
    'package main',
    '',
    'import (',
    '\t"fmt"',
    '\t"io"',
    '\t"net/http"',
    '\t"strings"',
    ')',
    '',
    'func main() {',
    '\tbody := strings.NewReader("{\\"a\\":1}")',
    '\treq, err := http.NewRequest("POST", "https://api.example.test/items?q=1", body)',
    '\tif err != nil {',
    '\t\tpanic(err)',
    '\t}',
    '\treq.Header.Set("Accept", "application/json")',
    '\treq.Header.Set("Content-Type", "application/json")',
    '',
    '\tresp, err := http.DefaultClient.Do(req)',
    '\tif err != nil {',
    '\t\tpanic(err)',
    '\t}',
    '\tdefer resp.Body.Close()',
    '\tb, _ := io.ReadAll(resp.Body)',
    '\tfmt.Println(resp.StatusCode)',
    '\tfmt.Println(string(b))',
    '}',
  ],
  php: [
    '<?php',
    '',
    '$ch = curl_init("https://api.example.test/items?q=1");',
    'curl_setopt_array($ch, [',
    '    CURLOPT_CUSTOMREQUEST => "POST",',
    '    CURLOPT_RETURNTRANSFER => true,',
    '    CURLOPT_HTTPHEADER => [',
    '        "Accept: application/json",',
    '        "Content-Type: application/json",',
    '    ],',
    '    CURLOPT_POSTFIELDS => "{\\"a\\":1}",',
    ']);',
    '',
    '$response = curl_exec($ch);',
    '$status = curl_getinfo($ch, CURLINFO_HTTP_CODE);',
    'curl_close($ch);',
    '',
    'echo $status . "\\n" . $response;',
  ],
  ruby: [
    'require "net/http"',
    'require "uri"',
    '',
    'uri = URI("https://api.example.test/items?q=1")',
    'http = Net::HTTP.new(uri.host, uri.port)',
    'http.use_ssl = (uri.scheme == "https")',
    '',
    'req = Net::HTTP::Post.new(uri)',
    'req.initialize_http_header({',
    '  "Accept" => "application/json",',
    '  "Content-Type" => "application/json"',
    '})',
    'req.body = "{\\"a\\":1}"',
    '',
    'res = http.request(req)',
    'puts res.code',
    'puts res.body',
  ],
  swift: [
    'import Foundation',
    '',
    'var request = URLRequest(url: URL(string: "https://api.example.test/items?q=1")!)',
    'request.httpMethod = "POST"',
    'request.setValue("application/json", forHTTPHeaderField: "Accept")',
    'request.setValue("application/json", forHTTPHeaderField: "Content-Type")',
    'request.httpBody = "{\\"a\\":1}".data(using: .utf8)',
    '',
    'let task = URLSession.shared.dataTask(with: request) { data, response, error in',
    '    if let http = response as? HTTPURLResponse {',
    '        print(http.statusCode)',
    '    }',
    '    if let data = data, let text = String(data: data, encoding: .utf8) {',
    '        print(text)',
    '    }',
    '}',
    'task.resume()',
  ],
  kotlin: [
    'import okhttp3.OkHttpClient',
    'import okhttp3.Request',
    'import okhttp3.RequestBody.Companion.toRequestBody',
    '',
    'val client = OkHttpClient()',
    '',
    'val request = Request.Builder()',
    '        .url("https://api.example.test/items?q=1")',
    '        .addHeader("Accept", "application/json")',
    '        .addHeader("Content-Type", "application/json")',
    '        .method("POST", "{\\"a\\":1}".toRequestBody())',
    '        .build()',
    '',
    'client.newCall(request).execute().use { response ->',
    '    println(response.code)',
    '    println(response.body?.string())',
    '}',
  ],
  dart: [
    "import 'package:http/http.dart' as http;",
    '',
    'Future<void> main() async {',
    '  final request = http.Request("POST", Uri.parse("https://api.example.test/items?q=1"));',
    '  request.headers["Accept"] = "application/json";',
    '  request.headers["Content-Type"] = "application/json";',
    '  request.body = "{\\"a\\":1}";',
    '  final streamedResponse = await request.send();',
    '  final response = await http.Response.fromStream(streamedResponse);',
    '  print(response.statusCode);',
    '  print(response.body);',
    '}',
  ],
};

describe('generateSnippet', () => {
  it('has the eleven languages in button order', () => {
    expect(snippetLanguages.map((l) => l.label)).toEqual([
      'cURL',
      'JavaScript',
      'Python',
      'Java',
      'C#',
      'Go',
      'PHP',
      'Ruby',
      'Swift',
      'Kotlin',
      'Dart',
    ]);
  });

  it.each(Object.keys(goldens))('writes a JSON POST in %s line by line', (lang) => {
    expect(generateSnippet(lang, jsonPost).split('\n')).toEqual(goldens[lang]);
  });

  it('gives the empty text for an unknown language', () => {
    expect(generateSnippet('cobol', jsonPost)).toBe('');
    expect(generateSnippet('toString', jsonPost)).toBe('');
  });

  it('writes the no-header and no-body forms', () => {
    const get: SnippetRequest = { method: 'GET', url: 'http://h/', headers: {}, body: null };
    expect(generateSnippet('curl', get)).toBe("curl -X GET 'http://h/'");
    expect(generateSnippet('javascript', get)).toContain('  headers: {\n    // no headers\n  }\n});');
    expect(generateSnippet('python', get)).toContain('        # no headers\n    },\n)');
    expect(generateSnippet('go', get)).toContain('import (\n\t"fmt"\n\t"io"\n\t"net/http"\n)');
    expect(generateSnippet('go', get)).toContain('\tpanic(err)\n\t}\n\n\n\tresp, err');
    expect(generateSnippet('java', get)).toContain(
      '.uri(URI.create("http://h/"))\n        .method("GET", HttpRequest.BodyPublishers.noBody())',
    );
    expect(generateSnippet('kotlin', get)).toContain('.url("http://h/")\n        .method("GET", null)');
    expect(generateSnippet('ruby', get)).toContain('req.initialize_http_header({\n  # no headers\n})');
    expect(generateSnippet('swift', get)).toContain('request.httpMethod = "GET"\n\n\n\nlet task');
    expect(generateSnippet('csharp', get)).toContain('"http://h/");\n\nvar response');
    expect(generateSnippet('php', get)).toContain('        // no headers\n    ],\n]);');
    expect(generateSnippet('dart', get)).toContain('  // no headers\n  final streamedResponse');
  });

  it.each([
    ['PATCH', 'csharp', 'HttpMethod.Patch,'],
    ['PATCH', 'ruby', 'Net::HTTP::Patch.new'],
    ['DELETE', 'ruby', 'Net::HTTP::Delete.new'],
  ])('writes %s as the title form in %s', (method, lang, text) => {
    expect(generateSnippet(lang, { method, url: 'http://h/', headers: {}, body: null })).toContain(text);
  });

  it('quotes a single quote for the shell', () => {
    const text = generateSnippet('curl', { method: 'GET', url: 'http://h/', headers: { X: "it's" }, body: null });
    expect(text).toBe("curl -X GET 'http://h/' \\\n  -H 'X: it'\\''s'");
  });

  // Interpolation and escape forms that would change the text when the sample runs.
  it.each([
    ['kotlin', '"a\\$b"'],
    ['dart', '"a\\$b"'],
    ['php', '"a\\$b"'],
    ['javascript', '"a$b"'],
    ['ruby', '"a$b"'],
  ])('keeps a dollar sign literal in %s', (lang, literal) => {
    expect(generateSnippet(lang, { ...jsonPost, body: 'a$b' })).toContain(literal);
  });

  it.each([
    ['ruby', 'x#{y}', '"x\\#{y}"'],
    ['ruby', '#@v #$g #x', '"\\#@v \\#$g #x"'],
    ['swift', '\u0001\b\f', '"\\u{1}\\u{8}\\u{C}"'],
    ['php', '\u0001\b', '"\\u{1}\\x08"'],
    ['kotlin', '\f', '"\\u000C"'],
    ['swift', '\\u0041', '"\\\\u0041"'],
  ])('escapes %s literals: %j', (lang, body, literal) => {
    expect(generateSnippet(lang, { ...jsonPost, body })).toContain(literal);
  });

  it('puts content headers on the content in C#, only when there is a body', () => {
    const withBody = generateSnippet('csharp', { ...jsonPost, headers: { 'Content-Type': 'text/plain', 'X-A': '1' } });
    expect(withBody).not.toContain('request.Headers.Add("Content-Type"');
    expect(withBody).toContain('content.Headers.ContentType = MediaTypeHeaderValue.Parse("text/plain");');
    expect(withBody).toContain('request.Headers.Add("X-A", "1");');
    const noBody = generateSnippet('csharp', { ...jsonPost, body: null, headers: { 'Content-Type': 'text/plain' } });
    expect(noBody).toContain('request.Headers.TryAddWithoutValidation("Content-Type", "text/plain");');
    expect(noBody).not.toContain('request.Content');
  });
});

describe('multipart samples', () => {
  const form: SnippetRequest = {
    method: 'POST',
    url: 'http://h/up',
    headers: {},
    body: null,
    multipart: [
      { kind: 'text', name: 'a', value: '1' },
      { kind: 'file', name: 'f', fileName: 'x.png', filePath: '/tmp/x.png' },
    ],
  };

  it.each([
    ['curl', ["  --form-string 'a=1' \\", "  -F 'f=@/tmp/x.png;filename=x.png'"]],
    [
      'javascript',
      ['form.append("a", "1");', 'form.append("f", await openAsBlob("/tmp/x.png"), "x.png");', '  body: form'],
    ],
    ['python', ['        ("a", (None, "1")),', '        ("f", ("x.png", open("/tmp/x.png", "rb"))),']],
    [
      'java',
      ['form.write(Files.readAllBytes(Path.of("/tmp/x.png")));', 'BodyPublishers.ofByteArray(form.toByteArray())'],
    ],
    [
      'csharp',
      [
        'content.Add(new ByteArrayContent(File.ReadAllBytes("/tmp/x.png")), "f", "x.png");',
        'request.Content = content;',
      ],
    ],
    [
      'go',
      [
        '\tform.WriteField("a", "1")',
        '\t\tpart, err := form.CreateFormFile("f", "x.png")',
        'form.FormDataContentType()',
      ],
    ],
    ['php', ['        "f" => new CURLFile("/tmp/x.png", "application/octet-stream", "x.png"),']],
    ['ruby', ['  ["a", "1"],', '  ["f", File.open("/tmp/x.png", "rb"), { filename: "x.png" }],']],
    ['swift', ['form.append(try! Data(contentsOf: URL(fileURLWithPath: "/tmp/x.png")))', 'request.httpBody = form']],
    ['kotlin', ['.addFormDataPart("f", "x.png", File("/tmp/x.png").asRequestBody())', '.method("POST", form)']],
    [
      'dart',
      [
        'http.MultipartRequest("POST"',
        'request.fields["a"] = "1";',
        'MultipartFile.fromPath("f", "/tmp/x.png", filename: "x.png")',
      ],
    ],
  ])('writes real multipart code in %s', (lang, lines) => {
    const text = generateSnippet(lang, form);
    for (const line of lines) expect(text).toContain(line);
    expect(text).not.toContain('// multipart:');
  });
});

describe('buildSnippetRequest', () => {
  it('gives nothing for an empty URL, also after substitution', () => {
    expect(buildSnippetRequest(model({ url: '' }), [])).toBeNull();
    expect(buildSnippetRequest(model({ url: '{{empty}}' }), [{ name: 'empty', value: '' }])).toBeNull();
  });

  it('adds the scheme and keeps an unresolved reference', () => {
    const r = buildSnippetRequest(model({ url: 'api.test/{{missing}}' }), [{ name: 'other', value: 'x' }]);
    expect(r).toEqual({ method: 'GET', url: 'http://api.test/{{missing}}', headers: {}, body: null });
  });

  it('substitutes URL, parameters, header keys and values; same names replace in place, case differs stay', () => {
    const r = buildSnippetRequest(
      model({
        url: '{{base}}/x',
        params: [row('q', '{{v}}'), row('off', '1', false)],
        headers: [
          row('Accept', 'a'),
          row('accept', 'b'),
          row('{{hk}}', '{{v}}'),
          row('Accept', 'c'),
          row('', 'no key'),
        ],
      }),
      [
        { name: 'base', value: 'https://h' },
        { name: 'v', value: 'V' },
        { name: 'hk', value: 'X-K' },
      ],
    )!;
    expect(r.url).toBe('https://h/x?q=V');
    expect(Object.entries(r.headers)).toEqual([
      ['Accept', 'c'],
      ['accept', 'b'],
      ['X-K', 'V'],
    ]);
  });

  it.each([
    [{ authType: 'bearer', authToken: '{{t}}' }, ['Authorization', 'Bearer T']],
    [{ authType: 'basic', authUsername: 'u', authPassword: 'p' }, ['Authorization', 'Basic dTpw']],
    [{ authType: 'basic', authUsername: 'ü' }, ['Authorization', 'Basic /Do=']],
    [{ authType: 'apikey', authApiKey: 'k', authApiKeyName: ' {{t}} ' }, ['{{t}}', 'k']],
    [{ authType: 'apikey', authApiKey: 'k' }, ['X-API-Key', 'k']],
  ] as const)('turns %j into a header', (auth, header) => {
    const r = buildSnippetRequest(model({ url: 'h', ...auth }), [{ name: 't', value: 'T' }])!;
    expect(Object.entries(r.headers)).toEqual([header]);
  });

  it('leaves out authorisation with an empty secret or credentials outside one byte per character', () => {
    for (const auth of [
      { authType: 'bearer', authToken: '' },
      { authType: 'basic', authUsername: '' },
      { authType: 'basic', authUsername: 'ち' },
      { authType: 'apikey', authApiKey: '' },
    ] as const) {
      expect(buildSnippetRequest(model({ url: 'h', ...auth }), [])!.headers).toEqual({});
    }
  });

  it('replaces a header row of the same name with the authorisation, in its place', () => {
    const r = buildSnippetRequest(
      model({ url: 'h', headers: [row('Authorization', 'old'), row('X', '1')], authType: 'bearer', authToken: 't' }),
      [],
    )!;
    expect(Object.entries(r.headers)).toEqual([
      ['Authorization', 'Bearer t'],
      ['X', '1'],
    ]);
  });

  it('adds the content type last unless a header of that name exists in any case', () => {
    const json = model({ url: 'h', method: 'POST', bodyType: 'json', body: '{ "a": 1, // c\n }' });
    expect(buildSnippetRequest(json, [])).toMatchObject({
      body: '{"a":1}',
      headers: { 'Content-Type': 'application/json' },
    });
    const own = buildSnippetRequest({ ...json, headers: [row('content-TYPE', 'text/plain')] }, [])!;
    expect(own.headers).toEqual({ 'content-TYPE': 'text/plain' });
  });

  it('sends no body for GET or a body type none', () => {
    expect(buildSnippetRequest(model({ url: 'h', method: 'GET', bodyType: 'json', body: '{}' }), [])!.body).toBeNull();
    expect(buildSnippetRequest(model({ url: 'h', method: 'POST', bodyType: 'none', body: '{}' }), [])!.body).toBeNull();
  });

  it('encodes a multipart body as parts without a content type', () => {
    const r = buildSnippetRequest(
      model({
        url: 'h',
        method: 'POST',
        bodyType: 'multipart',
        bodyFields: [field('a', '{{v}}'), field('f', '', 'file', '/tmp/x.png'), field('g', 'saved.txt', 'file')],
      }),
      [{ name: 'v', value: '1' }],
    )!;
    expect(r.body).toBeNull();
    expect(r.headers).toEqual({});
    expect(r.multipart).toEqual([
      { kind: 'text', name: 'a', value: '1' },
      { kind: 'file', name: 'f', fileName: 'x.png', filePath: '/tmp/x.png' },
    ]);
  });

  it('encodes a URL-encoded form with its content type', () => {
    const r = buildSnippetRequest(
      model({ url: 'h', method: 'PUT', bodyType: 'form_urlencoded', bodyFields: [field('a b', '1&2')] }),
      [],
    )!;
    expect(r).toMatchObject({ body: 'a+b=1%262', headers: { 'Content-Type': 'application/x-www-form-urlencoded' } });
  });
});

// A small workspace for the tree tests:
//   project 1 "Accounts"
//     folder 10 "Users"          requests 100 "List users" (/users), 101 "Create" (/users/1)
//       folder 11 "Admin"        request 110 "Audit log" (/audit), example 7 "Happy"
//         folder 12 "Deep"
//     folder 20 "Billing"        request 200 "Invoices" (/invoices)
//   project 2 "Empty"
import type { Folder, RequestRecord, Workspace } from '../types';

const request = (id: number, name: string, url: string, extra: Partial<RequestRecord> = {}): RequestRecord => ({
  id,
  name,
  url,
  examples: [],
  ...extra,
});
const folder = (id: number, name: string, requests: RequestRecord[], children: Folder[] = []): Folder => ({
  id,
  name,
  requests,
  children,
});

export function fixtureTree(): Workspace {
  return {
    id: 1,
    slug: 'team',
    name: 'Team',
    environments: [],
    projects: [
      {
        id: 1,
        name: 'Accounts',
        color: '#fff',
        environments: [],
        folders: [
          folder(
            10,
            'Users',
            [request(100, 'List users', '{{base}}/users'), request(101, 'Create', '{{base}}/users/1')],
            [
              folder(
                11,
                'Admin',
                [request(110, 'Audit log', '/audit', { examples: [{ id: 7, name: 'Happy' }] })],
                [folder(12, 'Deep', [])],
              ),
            ],
          ),
          folder(20, 'Billing', [request(200, 'Invoices', '/invoices')]),
        ],
      },
      { id: 2, name: 'Empty', color: '', environments: [], folders: [] },
    ],
  };
}

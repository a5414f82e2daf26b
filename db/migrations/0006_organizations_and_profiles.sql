-- Organizations, their members (profiles), the codes granted to each member, invitations, and the
-- operators of the service. Membership rows are what every access decision reads.

create table public.organizations (
    id uuid primary key default gen_random_uuid(),
    name text not null constraint organizations_name_check check (char_length(name) between 2 and 120),
    status text not null default 'active'
        constraint organizations_status_check check (status in ('active', 'suspended', 'inactive')),
    -- The profile id (not the auth user id) of the principal administrator: the client compares
    -- it with profiles.id. Its foreign key is added below, once profiles exists.
    owner_user_id uuid,
    settings jsonb not null default '{}'
        constraint organizations_settings_check check (jsonb_typeof(settings) = 'object'),
    period_start_day smallint not null default 1
        constraint organizations_period_start_day_check check (period_start_day between 1 and 28),
    time_zone text not null default 'America/Sao_Paulo',
    created_at timestamptz not null default now(),
    updated_at timestamptz not null default now()
);

-- One profile per auth user, live or removed. Removed members are soft-deleted (deleted_at) so
-- that history keeps their names, and their auth account is deleted: auth_user_id therefore has no
-- foreign key to auth.users.
create table public.profiles (
    id uuid primary key default gen_random_uuid(),
    organization_id uuid not null
        constraint profiles_organization_id_fkey references public.organizations (id) on delete cascade,
    auth_user_id uuid not null constraint profiles_auth_user_id_key unique,
    name text not null constraint profiles_name_check check (char_length(name) between 1 and 120),
    email text not null constraint profiles_email_check check (email = lower(btrim(email))),
    photo_path text,
    is_admin boolean not null default false,
    status text not null default 'active'
        constraint profiles_status_check check (status in ('active', 'blocked', 'inactive')),
    status_justification text,
    onboarding_done boolean not null default false,
    deleted_at timestamptz,
    created_at timestamptz not null default now(),
    updated_at timestamptz not null default now()
);

create index profiles_organization_id_idx on public.profiles (organization_id);
-- The member lists (live members by name) and the member count of the session context.
create index profiles_organization_id_name_idx on public.profiles (organization_id, name)
    where deleted_at is null;

-- The second edge of the cycle. The client embeds organizations into profiles with the hint
-- !profiles_organization_id_fkey, because this key makes the pair ambiguous.
alter table public.organizations
    add constraint organizations_owner_user_id_fkey
    foreign key (owner_user_id) references public.profiles (id) on delete set null;
create index organizations_owner_user_id_idx on public.organizations (owner_user_id);

create table public.user_permissions (
    profile_id uuid not null
        constraint user_permissions_profile_id_fkey references public.profiles (id) on delete cascade,
    permission_code text not null
        constraint user_permissions_permission_code_fkey references public.permissions (code)
        on update cascade,
    -- The profile's organization, copied by the writing procedure so the policy needs no join.
    organization_id uuid not null
        constraint user_permissions_organization_id_fkey references public.organizations (id)
        on delete cascade,
    created_at timestamptz not null default now(),
    constraint user_permissions_pkey primary key (profile_id, permission_code)
);

create index user_permissions_organization_id_idx on public.user_permissions (organization_id);

create table public.organization_invitations (
    id uuid primary key default gen_random_uuid(),
    organization_id uuid not null
        constraint organization_invitations_organization_id_fkey references public.organizations (id)
        on delete cascade,
    email text not null
        constraint organization_invitations_email_check check (email <> '' and email = lower(btrim(email))),
    name text not null constraint organization_invitations_name_check check (char_length(name) between 1 and 120),
    is_admin boolean not null default false,
    permission_codes text[] not null default '{}',
    -- The account created with the invitation. No foreign key: cancelling deletes that account.
    auth_user_id uuid,
    invited_by uuid
        constraint organization_invitations_invited_by_fkey references public.profiles (id)
        on delete set null,
    status text not null default 'pending'
        constraint organization_invitations_status_check check (status in ('pending', 'accepted', 'canceled')),
    created_at timestamptz not null default now(),
    accepted_at timestamptz,
    canceled_at timestamptz
);

-- One pending invitation per e-mail across all organizations, so accepting is unambiguous.
create unique index organization_invitations_pending_email_key on public.organization_invitations (email)
    where status = 'pending';
create index organization_invitations_organization_id_created_at_idx
    on public.organization_invitations (organization_id, created_at desc);
create index organization_invitations_invited_by_idx on public.organization_invitations (invited_by);

-- Operators of the service; their e-mails cannot be invited into an organization.
create table app_private.platform_admins (
    auth_user_id uuid primary key,
    email text not null constraint platform_admins_email_key unique
        constraint platform_admins_email_check check (email = lower(btrim(email)))
);
revoke all on app_private.platform_admins from public, anon, authenticated;
alter table app_private.platform_admins enable row level security;

-- Direct renames. The rule lives in a trigger rather than in the update policy so that a refused
-- rename raises an error: a policy would silently update no row and the client would report
-- success. A caller without a user id is an operator (service_role or the owner) and may rename.
create function app_private.guard_organization_name()
returns trigger
language plpgsql
security definer
set search_path = ''
as $$
begin
    if auth.uid() is not null and not exists (
        select 1
        from public.profiles p
        where p.auth_user_id = auth.uid()
          and p.organization_id = new.id
          and p.is_admin
          and p.deleted_at is null
          and p.status = 'active') then
        raise exception 'ERR_PERMISSION_DENIED';
    end if;
    new.name := btrim(new.name);
    if new.name is null or char_length(new.name) not between 2 and 120 then
        raise exception 'ERR_INVALID_NAME';
    end if;
    return new;
end
$$;

-- A member renames themself; renaming another member needs manage_users (or administrator).
create function app_private.guard_profile_name()
returns trigger
language plpgsql
security definer
set search_path = ''
as $$
begin
    if auth.uid() is not null
        and new.auth_user_id is distinct from auth.uid()
        and not exists (
            select 1
            from public.profiles p
            where p.auth_user_id = auth.uid()
              and p.organization_id = new.organization_id
              and p.deleted_at is null
              and p.status = 'active'
              and (p.is_admin
                   or exists (select 1
                              from public.user_permissions up
                              where up.profile_id = p.id and up.permission_code = 'manage_users'))) then
        raise exception 'ERR_PERMISSION_DENIED';
    end if;
    new.name := btrim(new.name);
    if new.name is null or char_length(new.name) not between 2 and 120 then
        raise exception 'ERR_INVALID_NAME';
    end if;
    return new;
end
$$;

revoke execute on function app_private.guard_organization_name() from public, anon;
revoke execute on function app_private.guard_profile_name() from public, anon;

create trigger organizations_guard_name
    before update of name on public.organizations
    for each row execute function app_private.guard_organization_name();
create trigger organizations_touch_updated_at
    before update on public.organizations
    for each row execute function app_private.touch_updated_at();
create trigger profiles_guard_name
    before update of name on public.profiles
    for each row execute function app_private.guard_profile_name();
create trigger profiles_touch_updated_at
    before update on public.profiles
    for each row execute function app_private.touch_updated_at();

-- Grants: reads for members, the two direct renames, everything for operators.
revoke all on public.organizations, public.profiles, public.user_permissions,
    public.organization_invitations from anon, authenticated;
grant select on public.organizations, public.profiles, public.user_permissions,
    public.organization_invitations to authenticated;
grant update (name) on public.organizations to authenticated;
grant update (name) on public.profiles to authenticated;
grant all on public.organizations, public.profiles, public.user_permissions,
    public.organization_invitations to service_role;

alter table public.organizations enable row level security;
alter table public.profiles enable row level security;
alter table public.user_permissions enable row level security;
alter table public.organization_invitations enable row level security;

create policy organizations_select on public.organizations
    for select
    to authenticated
    using (id = (select app_private.current_org_id()));
create policy organizations_update on public.organizations
    for update
    to authenticated
    using (id = (select app_private.current_org_id()))
    with check (id = (select app_private.current_org_id()));

-- Removed members stay readable: history shows their names.
create policy profiles_select on public.profiles
    for select
    to authenticated
    using (organization_id = (select app_private.current_org_id()));
create policy profiles_update on public.profiles
    for update
    to authenticated
    using (organization_id = (select app_private.current_org_id()) and deleted_at is null)
    with check (organization_id = (select app_private.current_org_id()));

create policy user_permissions_select on public.user_permissions
    for select
    to authenticated
    using (organization_id = (select app_private.current_org_id()));

create policy organization_invitations_select on public.organization_invitations
    for select
    to authenticated
    using (organization_id = (select app_private.current_org_id())
           and (select app_private.has_permission('manage_users')));
